/*
 * Names the protocols, picks their template resources and fills an OpenVPN template. edit
 * substitutes the remote endpoint for UDP and TCP, then passes the directive list built by
 * additionalLines to VpnClient::insertAdditionalData, which puts it in place of the
 * "<ADDITIONAL_DATA>" marker. For Stealth only the directive block is inserted; the endpoint
 * markers are left as they are.
 */
#include "vpn/OpenVpnConfig.h"

#include "platform/OpenVpnOptions.h"
#include "vpn/VpnClient.h"

namespace OpenVpnConfig {

QString protocolName(int protocol, bool lowerCase)
{
    QString name;
    switch (protocol) {
    case Udp:
        name = QStringLiteral("OpenVPN (UDP)");
        break;
    case Tcp:
        name = QStringLiteral("OpenVPN (TCP)");
        break;
    case Stealth:
        name = QStringLiteral("Stealth");
        break;
    case WireGuard:
        name = QStringLiteral("WireGuard");
        break;
    default:
        break;
    }
    // lowerCase gives the log form, so "OpenVPN (UDP)" becomes "openvpn (udp)"; an unknown
    // protocol stays empty either way.
    return lowerCase ? name.toLower() : name;
}

QString templatePath(int protocol)
{
    // UDP and TCP share one template; WireGuard and unknown values get an empty path, which
    // VpnClient::prepareConfig treats as failure.
    switch (protocol) {
    case Udp:
    case Tcp:
        return QStringLiteral(":/resources/config/general.ovpn");
    case Stealth:
        return QStringLiteral(":/resources/config/stunnel.ovpn");
    default:
        return {};
    }
}

QStringList additionalLines(int protocol, bool ipv6Enabled, bool debugMode)
{
    // Verbosity always comes first, 6 in debug mode and 3 otherwise, followed by the platform's
    // lines.
    QStringList lines { QStringLiteral("verb %1").arg(debugMode ? 6 : 3) };
    lines << Platform::openVpnCompatibilityLines();
    lines << QStringLiteral("register-dns") << QStringLiteral("dhcp-renew") << QStringLiteral("block-outside-dns");
    if (protocol == Udp)
        lines << QStringLiteral("mute-replay-warnings") << QStringLiteral("replay-window 256");
    // With IPv6 off, the server's pushed IPv6 address, IPv6 routes and IPv6 gateway redirect are
    // all filtered out.
    if (!ipv6Enabled) {
        lines << QStringLiteral("pull-filter ignore ifconfig-ipv6") << QStringLiteral("pull-filter ignore route-ipv6")
              << QStringLiteral("pull-filter ignore 'redirect-gateway ipv6'");
    }
    return lines;
}

void edit(QString &text, const VpnConnectionData &data, bool debugMode)
{
    if (data.protocol != Stealth) {
        text.replace(QStringLiteral("<SERVER>"), data.server);
        // Any protocol other than Udp that reaches this point is written as "tcp".
        text.replace(
            QStringLiteral("<PROTOCOL>"), data.protocol == Udp ? QStringLiteral("udp") : QStringLiteral("tcp"));
        text.replace(QStringLiteral("<PORT>"), QString::number(data.port));
    }
    VpnClient::insertAdditionalData(additionalLines(data.protocol, data.ipv6Enabled, debugMode), text);
}

} // namespace OpenVpnConfig
