/*
 * Accepts a single connection from a local tunnel program and serves it as a line reader and
 * writer. start recreates the listening QTcpServer, and each accepted socket must pass the peer
 * check. The first one that passes becomes the only session and listening stops; refused peers are
 * aborted while the server keeps waiting. A socket error marks the session failed, and from then
 * on readLine and write refuse until the next accepted connection clears the flag. readyRead is
 * relayed from the socket, and it is also emitted once on accept if data is already buffered.
 */
#include "vpn/TcpServer.h"

#include "common/Log.h"
#include "platform/TcpSocketOwner.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

TcpServer::TcpServer(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("TcpServer"));
}

bool TcpServer::isPrivilegedPeer(const QTcpSocket &socket)
{
    // Seen from the peer, its own end is the local one.
    const Platform::SocketOwner owner
        = Platform::tcpSocketOwner(socket.peerAddress(), socket.peerPort(), socket.localAddress(), socket.localPort());
    // Only a peer whose socket owner has uid 0 counts as privileged.
    return owner.uid == 0;
}

void TcpServer::setPeerCheck(const PeerCheck &check)
{
    // An empty check restores the default; calling an empty std::function would throw
    // std::bad_function_call.
    m_peerCheck = check ? check : PeerCheck(&TcpServer::isPrivilegedPeer);
}

bool TcpServer::start(const QString &address, quint16 port)
{
    // The accepted socket is a child of the listening server and goes with it, silently.
    if (m_socket)
        m_socket->disconnect(this);
    m_socket = nullptr;
    // Deleting a null pointer on the first start does nothing.
    delete m_server;
    m_server = new QTcpServer(this);
    m_server->setMaxPendingConnections(1);
    connect(m_server, &QTcpServer::acceptError, this, &TcpServer::onAcceptError);
    connect(m_server, &QTcpServer::newConnection, this, &TcpServer::onNewConnection);

    // Port 0 lets the system choose a port, which serverPort then reports.
    if (!m_server->listen(QHostAddress(address), port)) {
        Log::warning(this) << QStringLiteral("Can't start TCP server, %1,%2")
                                  .arg(m_server->serverError())
                                  .arg(m_server->errorString());
        return false;
    }
    emit serverStarted();
    return true;
}

quint16 TcpServer::serverPort() const
{
    // 0 before the first start.
    return m_server ? m_server->serverPort() : 0;
}

void TcpServer::onNewConnection()
{
    QTcpSocket *socket = m_server->nextPendingConnection();
    if (!socket)
        return;
    if (!m_peerCheck(*socket)) {
        // Keep listening: the tunnel program we started is still to come.
        Log::warning(this) << QStringLiteral(
            "Refused connection from port %1: the peer process lacks the service's rights")
                                  .arg(socket->peerPort());
        socket->abort();
        socket->deleteLater();
        return;
    }

    Log::info(this) << "Created new connection";
    // A new session clears the failure flag left by an earlier socket.
    m_socketFailed = false;
    m_socket = socket;
    // Listening stops, so no other peer connects until the next start; the accepted socket stays
    // open.
    m_server->close();
    connect(m_socket, &QTcpSocket::disconnected, this, &TcpServer::onSocketDisconnected);
    connect(m_socket, &QTcpSocket::connected, this, &TcpServer::onSocketConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &TcpServer::onReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &TcpServer::onSocketError);
    // Bytes that arrived before the slots were connected would not raise readyRead again, so they
    // are announced here.
    if (m_socket->bytesAvailable() > 0)
        emit readyRead();
}

void TcpServer::onAcceptError(QAbstractSocket::SocketError socketError)
{
    Log::warning(this) << QStringLiteral("Accept error: %1").arg(socketError);
}

void TcpServer::onReadyRead()
{
    emit readyRead();
}

void TcpServer::onSocketConnected()
{
    Log::info(this) << "Socket connected";
}

void TcpServer::onSocketDisconnected()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket)
        return;
    socket->disconnect(this);
    socket->deleteLater();
    // The pointer is cleared only when the closed socket is the current session.
    if (socket == m_socket)
        m_socket = nullptr;
}

void TcpServer::onSocketError(QAbstractSocket::SocketError error)
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket)
        return;
    Log::warning(this) << QStringLiteral("On error: %1").arg(socket->errorString());
    socket->abort();
    // Stays set until a new connection is accepted, so isOpen is false even if the socket object
    // still exists.
    m_socketFailed = true;
    emit socketError(error);
}

bool TcpServer::isOpen() const
{
    return m_socket && m_socket->isOpen() && !m_socketFailed;
}

QString TcpServer::readLine()
{
    if (!isOpen()) {
        Log::warning(this) << "Socket is not opened";
        // An empty result means either no usable session or no complete line yet.
        return {};
    }
    // A line split across two reads stays buffered until its line feed arrives; read early, it
    // would be dispatched as two broken lines.
    if (!m_socket->canReadLine())
        return {};
    return QString::fromUtf8(m_socket->readLine());
}

qint64 TcpServer::write(const QByteArray &data)
{
    if (!isOpen())
        return 0;
    return m_socket->write(data);
}

bool TcpServer::isConnected() const
{
    return isOpen();
}
