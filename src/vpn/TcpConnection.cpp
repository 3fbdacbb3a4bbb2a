/*
 * Wraps one connection attempt to a fixed host and port. connectToHost starts an IPv4-only
 * attempt, and a successful connect is re-emitted as portIsAvailable with the peer's port. A
 * failed attempt emits nothing, so the caller's timer decides.
 */
#include "vpn/TcpConnection.h"

#include <QTcpSocket>

TcpConnection::TcpConnection(const QString &host, quint16 port, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_port(port)
    , m_socket(new QTcpSocket(this))
{
    setObjectName(QStringLiteral("TcpConnection"));
    connect(m_socket, &QTcpSocket::connected, this, &TcpConnection::onConnected);
}

TcpConnection::~TcpConnection()
{
    // abort drops the connection at once rather than closing it gracefully.
    m_socket->abort();
}

void TcpConnection::connectToHost()
{
    // IPv4 only: a host that resolves only to IPv6 addresses does not connect.
    m_socket->connectToHost(m_host, m_port, QIODevice::ReadWrite, QAbstractSocket::IPv4Protocol);
}

void TcpConnection::onConnected()
{
    emit portIsAvailable(m_socket->peerPort());
}
