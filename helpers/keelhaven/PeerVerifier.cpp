/*
 * Accepts a WebSocket client only when it connects from loopback and the process owning the other
 * end of its TCP connection runs a permitted executable. Permitted paths are made canonical once,
 * at construction, so they compare directly with the executable path reported for the owning
 * process.
 */
#include "PeerVerifier.h"

#include "common/Log.h"
#include "platform/TcpSocketOwner.h"

#include <QFileInfo>
#include <QWebSocket>

PeerVerifier::PeerVerifier(const QStringList &permittedPrograms, QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("PeerVerifier"));
    for (const QString &program : permittedPrograms) {
        const QString canonical = QFileInfo(program).canonicalFilePath();
        // A program that does not exist is dropped with a warning, so nothing can match it, and
        // the list never holds an empty path.
        if (canonical.isEmpty())
            Log::warning(this) << QStringLiteral("Permitted program '%1' does not exist").arg(program);
        else
            m_permitted << canonical;
    }
}

bool PeerVerifier::isPermitted(const QWebSocket *socket) const
{
    // This string is used only in the log lines.
    const QString peer = QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
    if (!socket->peerAddress().isLoopback()) {
        Log::warning(this) << QStringLiteral("Refused connection from '%1': not a local peer").arg(peer);
        return false;
    }
    // The peer's own socket has the peer's endpoint as its local side.
    const Platform::SocketOwner owner = Platform::tcpSocketOwner(
        socket->peerAddress(), socket->peerPort(), socket->localAddress(), socket->localPort());
    if (!owner.isValid()) {
        Log::warning(this) << QStringLiteral("Refused connection from '%1': owning process not found").arg(peer);
        return false;
    }
    // A program file replaced after start reads as "<path> (deleted)" and so matches nothing.
    const QString executable = Platform::processExecutable(owner.pid);
    // An empty path is refused, which covers a process whose executable cannot be found.
    if (executable.isEmpty() || !m_permitted.contains(executable)) {
        Log::warning(this) << QStringLiteral("Refused connection from '%1': program '%2', pid %3 is not permitted")
                                  .arg(peer, executable)
                                  .arg(owner.pid);
        return false;
    }
    Log::info(this)
        << QStringLiteral("Accepted connection from '%1': program '%2', pid %3").arg(peer, executable).arg(owner.pid);
    return true;
}
