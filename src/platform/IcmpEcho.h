#pragma once

#include <QHostAddress>

#include <memory>

class SenderObject;

namespace Platform {

// Sends one ICMP echo request to an IPv4 address and returns at once. The request owns the sender from now
// on and reports through it exactly once on the calling thread: the round-trip time of the reply, or failure
// (time-out, error reply, or a send that did not get under way).
void sendIcmpEcho(const QHostAddress &address, int timeoutMs, std::unique_ptr<SenderObject> sender);

} // namespace Platform
