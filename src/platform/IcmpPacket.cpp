/*
 * Builds ICMP echo requests and decodes received ICMP messages. icmpEchoRequest lays out the
 * 8-byte header with identifier and sequence in network order, appends the payload and fills in
 * the checksum last. parseIcmpMessage skips an optional IPv4 header and accepts echo replies and
 * the three error types, the errors only when they quote an echo request. icmpErrorStatus maps an
 * error type and code to a reply status, and logIcmpReplyStatus writes a line for a fixed subset
 * of those statuses.
 */
#include "platform/IcmpPacket.h"

#include "common/Log.h"

#include <QtEndian>

namespace Platform {

namespace {
const quint8 echoReply = 0;
const quint8 destinationUnreachable = 3;
const quint8 sourceQuench = 4;
const quint8 echoRequest = 8;
const quint8 timeExceeded = 11;
const int icmpHeaderSize = 8;
const int minimumIpHeaderSize = 20;

// Sums big-endian 16-bit words in one's complement, padding an odd last byte as a high byte, and
// folds carries back until 16 bits remain: 0xffff + 0x0002 = 0x10001 folds to 0x0002, giving
// 0xfffd after complement.
quint16 internetChecksum(const QByteArray &data)
{
    quint32 sum = 0;
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    for (int i = 0; i + 1 < data.size(); i += 2)
        sum += qFromBigEndian<quint16>(bytes + i);
    if (data.size() % 2)
        sum += static_cast<quint32>(bytes[data.size() - 1]) << 8;
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<quint16>(~sum);
}

// Size of the IPv4 header at offset, 0 when there is no complete one.
int ipHeaderSize(const QByteArray &packet, int offset)
{
    if (packet.size() < offset + minimumIpHeaderSize)
        return 0;
    const auto first = static_cast<quint8>(packet.at(offset));
    // The low nibble counts 32-bit words, so a first byte of 0x45 gives 5 * 4 = 20 bytes; the high
    // nibble must be version 4.
    const int size = (first & 0x0f) * 4;
    if ((first >> 4) != 4 || size < minimumIpHeaderSize || packet.size() < offset + size)
        return 0;
    return size;
}

quint32 word32(const QByteArray &packet, int offset)
{
    return qFromBigEndian<quint32>(packet.constData() + offset);
}

quint16 word16(const QByteArray &packet, int offset)
{
    return qFromBigEndian<quint16>(packet.constData() + offset);
}
} // namespace

QByteArray icmpEchoPayload()
{
    return QByteArray("Data Buffer", 12);
}

QByteArray icmpEchoRequest(quint16 identifier, quint16 sequence, const QByteArray &payload)
{
    // The zero-filled header leaves the code and checksum fields at 0, which the checksum
    // computation over the whole packet needs.
    QByteArray packet(icmpHeaderSize, '\0');
    packet[0] = static_cast<char>(echoRequest);
    qToBigEndian(identifier, packet.data() + 4);
    qToBigEndian(sequence, packet.data() + 6);
    packet += payload;
    // The checksum covers header and payload and goes into bytes 2 and 3.
    qToBigEndian(internetChecksum(packet), packet.data() + 2);
    return packet;
}

bool isIcmpError(quint8 type)
{
    return type == destinationUnreachable || type == sourceQuench || type == timeExceeded;
}

std::optional<IcmpMessage> parseIcmpMessage(const QByteArray &packet, bool withIpHeader)
{
    IcmpMessage message;
    int offset = 0;
    if (withIpHeader) {
        offset = ipHeaderSize(packet, 0);
        if (offset == 0)
            return std::nullopt;
        // Bytes 12 to 15 of the IPv4 header hold the source address.
        message.source = word32(packet, 12);
    }
    if (packet.size() < offset + icmpHeaderSize)
        return std::nullopt;
    message.type = static_cast<quint8>(packet.at(offset));
    message.code = static_cast<quint8>(packet.at(offset + 1));
    if (message.type == echoReply) {
        message.identifier = word16(packet, offset + 4);
        message.sequence = word16(packet, offset + 6);
        return message;
    }
    if (!isIcmpError(message.type))
        return std::nullopt;
    // An error quotes the IP header and the first eight bytes of the request that caused it.
    const int quoted = offset + icmpHeaderSize;
    const int quotedHeaderSize = ipHeaderSize(packet, quoted);
    // Both the quoted IP header and the first 8 bytes of the quoted ICMP message must be present,
    // or the message is rejected.
    if (quotedHeaderSize == 0 || packet.size() < quoted + quotedHeaderSize + icmpHeaderSize)
        return std::nullopt;
    const int quotedIcmp = quoted + quotedHeaderSize;
    if (static_cast<quint8>(packet.at(quotedIcmp)) != echoRequest)
        return std::nullopt;
    // Bytes 16 to 19 of the quoted IP header hold the destination the request was sent to.
    message.destination = word32(packet, quoted + 16);
    message.identifier = word16(packet, quotedIcmp + 4);
    message.sequence = word16(packet, quotedIcmp + 6);
    return message;
}

quint32 icmpErrorStatus(quint8 type, quint8 code)
{
    const quint32 generalFailure = 11050;
    if (type == destinationUnreachable) {
        switch (code) {
        case 0:
            return 11002; // network
        case 1:
            return 11003; // host
        case 2:
            return 11004; // protocol
        case 3:
            return 11005; // port
        case 4:
            return 11009; // packet too big
        default:
            return generalFailure;
        }
    }
    if (type == timeExceeded)
        return code == 0 ? 11013 : 11014;
    if (type == sourceQuench)
        return 11016;
    // Any other type, like an unknown unreachable code, falls back to the general failure status.
    return generalFailure;
}

void logIcmpReplyStatus(quint32 status)
{
    // Statuses outside this list, the general failure among them, produce no log line.
    switch (status) {
    case 11002:
    case 11003:
    case 11004:
    case 11009:
    case 11013:
    case 11014:
    case 11016:
        Log::info(QStringLiteral("Pinger")) << "IcmpCallbackData, reply status " << status;
        break;
    default:
        break;
    }
}

} // namespace Platform
