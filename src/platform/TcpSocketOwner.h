#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QVector>

namespace Platform {

// The process holding a TCP socket; uid is the socket owner's user id (0 stands for the system account on Windows).
struct SocketOwner {
    qint64 pid = -1;
    qint64 uid = -1;

    bool isValid() const { return pid > 0; }
};

// Owner of the local TCP socket bound to localAddress:localPort and connected to remoteAddress:remotePort.
// To identify the peer of an accepted loopback connection, pass the peer's side as local.
SocketOwner tcpSocketOwner(
    const QHostAddress &localAddress, quint16 localPort, const QHostAddress &remoteAddress, quint16 remotePort);

// Full path of the program file a process runs; empty when it cannot be read.
QString processExecutable(qint64 pid);

// One socket of the kernel's TCP table text (/proc/net/tcp or /proc/net/tcp6).
struct TcpTableEntry {
    QHostAddress localAddress;
    quint16 localPort = 0;
    QHostAddress remoteAddress;
    quint16 remotePort = 0;
    qint64 uid = -1;
    quint64 inode = 0;
};

QVector<TcpTableEntry> parseTcpTable(const QByteArray &text);

} // namespace Platform
