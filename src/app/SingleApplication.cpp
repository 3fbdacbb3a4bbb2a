/*
 * Lets only one GUI instance run per user and application id. The first instance holds a lock file
 * and listens on a local socket beside it; a later instance fails the lock, skips the server and
 * can send one string to the first, which emits it as messageReceived. Both names derive from the
 * same folder and key, so every instance computes the same paths.
 */
#include "app/SingleApplication.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
// One name per user and application id, usable as a socket and a file name.
QString instanceKey(const QString &appId)
{
    // Usually only one of the two variables is set; joining them avoids choosing per platform.
    const QByteArray user = qgetenv("USER") + qgetenv("USERNAME");
    // The NUL keeps the id and user from running together; 16 hex digits are the first 8 bytes of
    // the hash.
    return QStringLiteral("brisvane-")
        + QString::fromLatin1(
            QCryptographicHash::hash(appId.toUtf8() + '\0' + user, QCryptographicHash::Sha256).toHex().left(16));
}

QString lockFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Falls back to the temp folder where no runtime folder exists.
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}
} // namespace

SingleApplication::SingleApplication(const QString &appId, int &argc, char **argv)
    : QApplication(argc, argv)
    , m_serverName(lockFolder() + QLatin1Char('/') + instanceKey(appId) + QStringLiteral(".socket"))
    , m_lock(lockFolder() + QLatin1Char('/') + instanceKey(appId) + QStringLiteral(".lock"))
{
    // A stale time of 0 turns off age-based staleness, so a live first instance keeps the lock for
    // as long as it runs.
    m_lock.setStaleLockTime(0);
    // A timeout of 0 returns at once; failure marks this process as a later instance, which gets
    // no server.
    if (!m_lock.tryLock(0)) {
        m_running = true;
        return;
    }
    // A socket left by a crashed first instance would block listening.
    QLocalServer::removeServer(m_serverName);
    m_server = new QLocalServer(this);
    // Only the same user may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->listen(m_serverName);
    connect(m_server, &QLocalServer::newConnection, this, &SingleApplication::onNewConnection);
}

// Returns false if either the connection or the write does not finish within timeoutMs each.
bool SingleApplication::sendMessage(const QString &message, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QDataStream stream(&socket);
    stream << message;
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    return true;
}

void SingleApplication::onNewConnection()
{
    // Takes every queued connection, not only one per signal.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // Each socket deletes itself once the sender hangs up.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream stream(socket);
            // If the string has not fully arrived, the transaction rolls back and the next
            // readyRead tries again from the start.
            stream.startTransaction();
            QString message;
            stream >> message;
            if (stream.commitTransaction())
                emit messageReceived(message);
        });
    }
}
