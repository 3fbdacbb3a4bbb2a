/*
 * Parses the killswitch helper's arguments into a KillSwitchCommand. "all" must come second.
 * "disable all" stands alone, and "enable all" takes one plain address and may add "local". A
 * refusal leaves the kind Invalid, with the error saying why.
 */
#include "KillSwitchCommand.h"

namespace {
KillSwitchCommand refused(const QString &error)
{
    KillSwitchCommand command;
    command.error = error;
    return command;
}

// Only a plain address may reach the firewall rules: no names, scopes or other text.
bool parseServer(const QString &text, QHostAddress &address)
{
    // The parser forgives surrounding blanks; a command line that has them is not what the client sends.
    if (text.trimmed() != text || !address.setAddress(text) || !address.scopeId().isEmpty())
        return false;
    return address.protocol() == QAbstractSocket::IPv4Protocol || address.protocol() == QAbstractSocket::IPv6Protocol;
}
} // namespace

KillSwitchCommand KillSwitchCommand::parse(const QStringList &arguments)
{
    const QString action = arguments.value(0);
    // This is checked before the action, so a missing "all" and an unknown action get the same
    // message.
    if (arguments.value(1) != QLatin1String("all"))
        return refused(QStringLiteral("expected 'enable all <server> [local]' or 'disable all'"));
    if (action == QLatin1String("disable")) {
        if (arguments.size() != 2)
            return refused(QStringLiteral("'disable all' takes no further arguments"));
        KillSwitchCommand command;
        command.kind = Kind::Disable;
        return command;
    }
    // Exactly 3 or 4 arguments: the action, "all", the server and an optional scope.
    if (action != QLatin1String("enable") || arguments.size() < 3 || arguments.size() > 4)
        return refused(QStringLiteral("expected 'enable all <server> [local]' or 'disable all'"));

    KillSwitchCommand command;
    if (!parseServer(arguments.at(2), command.server))
        return refused(QStringLiteral("'%1' is not an IP address").arg(arguments.at(2)));
    const QString scope = arguments.value(3);
    if (!scope.isEmpty() && scope != QLatin1String("local"))
        return refused(QStringLiteral("'%1' is neither 'local' nor empty").arg(scope));
    command.kind = Kind::Enable;
    // This is true only for "local", since any other non-empty scope was refused above.
    command.allowLocal = !scope.isEmpty();
    return command;
}
