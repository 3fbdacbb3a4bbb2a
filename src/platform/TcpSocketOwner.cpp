#include "platform/TcpSocketOwner.h"

#include <QList>
#include <QtEndian>

#include <cstring>

namespace Platform {

namespace {
// Addresses are printed as 32-bit words in the kernel's byte order, so each word's memory holds network order.
bool parseAddress(const QByteArray &hex, QHostAddress &address)
{
    if (hex.size() != 8 && hex.size() != 32)
        return false;
    quint8 bytes[16] = {};
    for (int word = 0; word < hex.size() / 8; ++word) {
        bool ok = false;
        const quint32 value = hex.mid(word * 8, 8).toUInt(&ok, 16);
        if (!ok)
            return false;
        std::memcpy(bytes + word * 4, &value, sizeof(value));
    }
    if (hex.size() == 8)
        address = QHostAddress(qFromBigEndian<quint32>(bytes));
    else
        address = QHostAddress(bytes);
    return true;
}

bool parseEndpoint(const QByteArray &text, QHostAddress &address, quint16 &port)
{
    const QList<QByteArray> parts = text.split(':');
    if (parts.size() != 2 || !parseAddress(parts.at(0), address))
        return false;
    bool ok = false;
    port = parts.at(1).toUShort(&ok, 16);
    return ok;
}
} // namespace

QVector<TcpTableEntry> parseTcpTable(const QByteArray &text)
{
    QVector<TcpTableEntry> entries;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // sl local rem st tx:rx tr:when retrnsmt uid timeout inode ...; the header line fails the endpoint parse.
        if (fields.size() < 10)
            continue;
        TcpTableEntry entry;
        bool uidOk = false;
        bool inodeOk = false;
        entry.uid = fields.at(7).toLongLong(&uidOk);
        entry.inode = fields.at(9).toULongLong(&inodeOk);
        if (parseEndpoint(fields.at(1), entry.localAddress, entry.localPort)
            && parseEndpoint(fields.at(2), entry.remoteAddress, entry.remotePort) && uidOk && inodeOk)
            entries.append(entry);
    }
    return entries;
}

} // namespace Platform
