/*
 * Finds which process and user own a TCP connection, given its four endpoints. The kernel's tcp
 * and tcp6 tables supply each connection's uid and socket inode; the owning pid is then found by
 * scanning every process's open descriptors for the link naming that inode. processExecutable
 * reads a pid's exe link with the same link reader.
 */
#include "platform/TcpSocketOwner.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace Platform {

namespace {
// Raw link text: "socket:[<inode>]" for sockets, "<path> (deleted)" for a replaced program file.
QString linkText(const QString &path)
{
    char buffer[4096];
    const ssize_t size = readlink(QFile::encodeName(path).constData(), buffer, sizeof(buffer));
    // A result that fills the buffer may be cut short, so it is rejected along with errors;
    // readlink adds no terminator, hence the explicit size.
    if (size <= 0 || static_cast<size_t>(size) >= sizeof(buffer))
        return {};
    return QFile::decodeName(QByteArray(buffer, static_cast<int>(size)));
}

bool sameAddress(const QHostAddress &a, const QHostAddress &b)
{
    return a.isEqual(b, QHostAddress::ConvertV4MappedToIPv4);
}

qint64 processHoldingSocket(quint64 inode)
{
    const QString link = QStringLiteral("socket:[%1]").arg(inode);
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QString fdFolder = QStringLiteral("/proc/%1/fd").arg(pid);
        // An fd folder that cannot be listed gives no entries, so that process is passed over.
        const QStringList fds = QDir(fdFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        for (const QString &fd : fds) {
            if (linkText(fdFolder + QLatin1Char('/') + fd) == link)
                return pid;
        }
    }
    // -1 means no readable process holds the socket; the caller still gets the uid from the table.
    return -1;
}
} // namespace

SocketOwner tcpSocketOwner(
    const QHostAddress &localAddress, quint16 localPort, const QHostAddress &remoteAddress, quint16 remotePort)
{
    for (const QString &table : { QStringLiteral("/proc/net/tcp"), QStringLiteral("/proc/net/tcp6") }) {
        QFile file(table);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QVector<TcpTableEntry> entries = parseTcpTable(file.readAll());
        for (const TcpTableEntry &entry : entries) {
            if (entry.localPort != localPort || entry.remotePort != remotePort
                || !sameAddress(entry.localAddress, localAddress) || !sameAddress(entry.remoteAddress, remoteAddress)
                || entry.inode == 0)
                continue;
            SocketOwner owner;
            owner.pid = processHoldingSocket(entry.inode);
            owner.uid = entry.uid;
            return owner;
        }
    }
    // No matching row, or neither table readable, returns a default-constructed owner.
    return {};
}

QString processExecutable(qint64 pid)
{
    return linkText(QStringLiteral("/proc/%1/exe").arg(pid));
}

} // namespace Platform
