/*
 * Turns the dns helper's arguments into a DnsCommand. The first word picks the kind. For "vpn" and
 * "user", each later "<connection>@<servers>" element is split on commas, and each address is
 * checked, put in canonical form and added once. Any failure returns a command whose kind is still
 * Invalid and whose error says why, so callers only need to test the kind.
 */
#include "DnsCommand.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace {
// The kind stays Invalid, so an error text always comes with an Invalid kind.
DnsCommand refused(const QString &error)
{
    DnsCommand command;
    command.error = error;
    return command;
}

// Addresses are written into the resolver configuration, so nothing but an address may pass. The parser
// forgives blanks and takes any text after "%" as the scope, so both are checked here.
bool isAddress(const QString &text, QHostAddress &address)
{
    static const QRegularExpression interfaceName(QStringLiteral("^[A-Za-z0-9_.-]*$"));
    static const QRegularExpression blank(QStringLiteral("\\s"));
    if (text.contains(blank) || !address.setAddress(text) || !interfaceName.match(address.scopeId()).hasMatch())
        return false;
    return address.protocol() == QAbstractSocket::IPv4Protocol || address.protocol() == QAbstractSocket::IPv6Protocol;
}

bool appendServers(const QString &element, QStringList &servers, QString &error)
{
    const int at = element.indexOf(QLatin1Char('@'));
    if (at <= 0) {
        error = QStringLiteral("'%1' is not of the form <connection>@<servers>").arg(element);
        return false;
    }
    const QStringList addresses = element.mid(at + 1).split(QLatin1Char(','));
    for (const QString &text : addresses) {
        if (text.isEmpty())
            continue;
        QHostAddress address;
        if (!isAddress(text, address)) {
            error = QStringLiteral("'%1' is not an IP address").arg(text);
            return false;
        }
        // Different spellings of one address, such as "::0:1" and "::1", become the same string,
        // so the duplicate check below catches them.
        const QString canonical = address.toString();
        if (!servers.contains(canonical))
            servers << canonical;
    }
    return true;
}
} // namespace

DnsCommand DnsCommand::parse(const QStringList &arguments)
{
    const QString word = arguments.value(0);
    DnsCommand command;
    if (word == QLatin1String("reset")) {
        if (arguments.size() != 1)
            return refused(QStringLiteral("'reset' takes no further arguments"));
        command.kind = Kind::Reset;
        return command;
    }
    if (word == QLatin1String("vpn"))
        command.kind = Kind::Vpn;
    else if (word == QLatin1String("user"))
        command.kind = Kind::User;
    else
        return refused(QStringLiteral("expected 'vpn', 'user' or 'reset'"));

    // Servers build up across all elements in order, and the first bad element ends parsing.
    for (const QString &element : arguments.mid(1)) {
        QString error;
        if (!appendServers(element, command.servers, error))
            return refused(error);
    }
    // "user" may end with no servers; restore then only puts back a saved copy or leaves the file
    // alone.
    if (command.kind == Kind::Vpn && command.servers.isEmpty())
        return refused(QStringLiteral("'vpn' needs at least one server"));
    return command;
}
