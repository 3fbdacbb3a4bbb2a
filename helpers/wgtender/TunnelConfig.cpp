/*
 * Parses a WireGuard-style configuration line by line, accepting only known keys inside
 * [Interface] or [Peer] and only values that pass their check. Addresses are stored in canonical
 * form. The first bad or unknown line ends parsing with an error and an empty config, so no
 * partial values are returned. wgConfText then renders the keys, allowed networks and endpoint for
 * wg setconf. A repeated single-valued key keeps its last value, while repeated list keys add to
 * their lists.
 */
#include "TunnelConfig.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace {
bool isKey(const QString &text)
{
    // A 32-byte key in base64 takes 44 characters: 42 free ones, a 43rd whose unused low bits must
    // be zero, and one "=" of padding.
    static const QRegularExpression key(QStringLiteral("^[A-Za-z0-9+/]{42}[AEIMQUYcgkosw048]=$"));
    return key.match(text).hasMatch();
}

bool isHostName(const QString &text)
{
    // Accepts 1 to 253 letters, digits, dots and hyphens, starting and ending with a letter or
    // digit. This refuses blanks, a leading "-" and IPv6 literals, since colons are not allowed.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]{0,251}[A-Za-z0-9])?$"));
    return name.match(text).hasMatch();
}

// An address with a prefix length that fits its family, written back in canonical form.
QString network(const QString &text)
{
    const QPair<QHostAddress, int> parsed = QHostAddress::parseSubnet(text);
    // A bare address without "/" is refused, so the prefix length is always explicit.
    if (parsed.first.isNull() || !text.contains(QLatin1Char('/')))
        return {};
    return parsed.first.toString() + QLatin1Char('/') + QString::number(parsed.second);
}

QStringList listValue(const QString &value)
{
    QStringList items = value.split(QLatin1Char(','));
    for (QString &item : items)
        item = item.trimmed();
    return items;
}
} // namespace

TunnelConfig TunnelConfig::parse(const QString &text, QString *error)
{
    TunnelConfig config;
    QString section;
    // Every failure goes through here, so the error is set and an empty config is returned.
    const auto fail = [&](const QString &why) {
        *error = why;
        return TunnelConfig();
    };
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line == QLatin1String("[Interface]") || line == QLatin1String("[Peer]")) {
            section = line;
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        // A setting that comes before any section header is refused like a line without "=".
        if (equals < 0 || section.isEmpty())
            return fail(QStringLiteral("Line %1 is not a setting").arg(i + 1));
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        const QString where = section + QLatin1Char(' ') + key;

        // A known key whose value fails its check falls through to the final branch, like an
        // unknown key.
        if (where == QLatin1String("[Interface] PrivateKey") && isKey(value)) {
            config.privateKey = value;
        } else if (where == QLatin1String("[Interface] Address") && !network(value).isEmpty()) {
            config.address = network(value);
        } else if (where == QLatin1String("[Interface] DNS")) {
            for (const QString &server : listValue(value)) {
                const QHostAddress address(server);
                if (address.isNull())
                    return fail(QStringLiteral("Bad DNS server '%1'").arg(server));
                config.dnsServers << address.toString();
            }
        } else if (where == QLatin1String("[Peer] PublicKey") && isKey(value)) {
            config.peerPublicKey = value;
        } else if (where == QLatin1String("[Peer] AllowedIPs")) {
            for (const QString &item : listValue(value)) {
                const QString allowed = network(item);
                if (allowed.isEmpty())
                    return fail(QStringLiteral("Bad allowed network '%1'").arg(item));
                config.allowedIps << allowed;
            }
        } else if (where == QLatin1String("[Peer] Endpoint")) {
            // The split is at the last colon. Example: "vpn.example.net:51820" gives host
            // "vpn.example.net" and port 51820. With no colon, colon is -1 and the check refuses
            // the value.
            const int colon = value.lastIndexOf(QLatin1Char(':'));
            bool portOk = false;
            const uint port = value.mid(colon + 1).toUInt(&portOk);
            const QString host = value.left(colon);
            if (colon <= 0 || !portOk || port == 0 || port > 65535 || !isHostName(host))
                return fail(QStringLiteral("Bad endpoint '%1'").arg(value));
            config.endpointHost = host;
            config.endpointPort = static_cast<quint16>(port);
        } else {
            // Only the line number: the file is read as root and its text goes back to the client.
            return fail(QStringLiteral("Unexpected or bad setting on line %1").arg(i + 1));
        }
    }
    // DNS is optional. Every other setting must be present.
    if (config.privateKey.isEmpty() || config.address.isEmpty() || config.peerPublicKey.isEmpty()
        || config.allowedIps.isEmpty() || config.endpointHost.isEmpty())
        return fail(QStringLiteral("Incomplete configuration"));
    error->clear();
    return config;
}

QString TunnelConfig::wgConfText() const
{
    // The keep-alive makes the first handshake happen at once, which is what reports the tunnel up.
    return QStringLiteral("[Interface]\nPrivateKey = %1\n\n[Peer]\nPublicKey = %2\nAllowedIPs = %3\nEndpoint = %4:%5\n"
                          "PersistentKeepalive = 25\n")
        .arg(privateKey, peerPublicKey, allowedIps.join(QStringLiteral(", ")), endpointHost)
        .arg(endpointPort);
}
