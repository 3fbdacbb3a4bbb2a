#pragma once

#include <QByteArray>

#include <optional>

namespace Platform {

// Payload of every echo request: the text "Data Buffer" with its terminating zero.
QByteArray icmpEchoPayload();

QByteArray icmpEchoRequest(quint16 identifier, quint16 sequence, const QByteArray &payload);

// One received ICMP message. For error messages (destination unreachable, source quench, time exceeded)
// identifier, sequence and destination are those of the echo request they quote.
struct IcmpMessage {
    quint8 type = 0;
    quint8 code = 0;
    quint16 identifier = 0;
    quint16 sequence = 0;
    quint32 source = 0; // 0 without an IP header
    quint32 destination = 0; // errors only
};

bool isIcmpError(quint8 type);

// Raw sockets deliver the whole IP packet, datagram sockets the ICMP message alone. Empty for anything
// that is not an echo reply or an error quoting an echo request.
std::optional<IcmpMessage> parseIcmpMessage(const QByteArray &packet, bool withIpHeader);

// The echo reply status (IP helper numbering) an ICMP error stands for.
quint32 icmpErrorStatus(quint8 type, quint8 code);

// Logs the reply statuses worth a line: unreachable, packet too big, time-to-live expired, source quench.
void logIcmpReplyStatus(quint32 status);

} // namespace Platform
