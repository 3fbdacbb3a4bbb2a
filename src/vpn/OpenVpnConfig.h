#pragma once

#include "vpn/VpnConnectionData.h"

#include <QString>
#include <QStringList>

// Fills the OpenVPN templates: remote endpoint and the client-side directives per protocol.
namespace OpenVpnConfig {

enum Protocol { Udp = 0, Tcp = 1, Stealth = 2, WireGuard = 3 };

// Display and log name of a protocol; empty for an unknown value.
QString protocolName(int protocol, bool lowerCase = false);
// Resource path of the template; empty when the protocol has none.
QString templatePath(int protocol);
QStringList additionalLines(int protocol, bool ipv6Enabled, bool debugMode);
void edit(QString &text, const VpnConnectionData &data, bool debugMode);

} // namespace OpenVpnConfig
