/*
 * Parses one client text frame into a HelperCommand. Any frame that is unknown or malformed leaves
 * the kind Invalid, and the caller ignores it.
 */
#include "HelperCommand.h"

namespace {
const QString startPrefix = QStringLiteral("start: ");
// This also starts with startPrefix, so parse must test it before the plain start prefix.
const QString killPrefix = QStringLiteral("start: <kill ");
const QString stopPrefix = QStringLiteral("stop: <");

bool bracketedName(const QString &frame, const QString &prefix, QString &name)
{
    if (!frame.startsWith(prefix) || !frame.endsWith(QLatin1Char('>')))
        return false;
    // For example, "stop: <openvpn>" gives the name "openvpn", while "stop: <>" gives an empty
    // name and is refused.
    name = frame.mid(prefix.size(), frame.size() - prefix.size() - 1);
    return !name.isEmpty();
}
} // namespace

HelperCommand HelperCommand::parse(const QString &frame)
{
    HelperCommand command;
    if (frame == QLatin1String("init: connection")) {
        command.kind = Kind::Init;
    } else if (frame.startsWith(killPrefix)) {
        if (bracketedName(frame, killPrefix, command.name))
            command.kind = Kind::Kill;
    } else if (frame.startsWith(stopPrefix)) {
        if (bracketedName(frame, stopPrefix, command.name))
            command.kind = Kind::Stop;
    } else if (frame.startsWith(startPrefix)) {
        // For example, "start: \"/p/dns\" \"vpn\"" gives the arguments {"/p/dns", "vpn"}.
        if (splitQuoted(frame.mid(startPrefix.size()), command.arguments))
            command.kind = Kind::Start;
    }
    return command;
}

bool HelperCommand::splitQuoted(const QString &text, QStringList &tokens)
{
    // Quotes inside a token are not escaped, so a token ends only at a quote followed by a blank and a quote.
    static const QString separator = QStringLiteral("\" \"");
    tokens.clear();
    int pos = 0;
    while (true) {
        // Every token, including the first, must open with a quote at pos.
        if (pos >= text.size() || text.at(pos) != QLatin1Char('"'))
            return false;
        const int next = text.indexOf(separator, pos + 1);
        if (next < 0)
            break;
        tokens << text.mid(pos + 1, next - pos - 1);
        // next is the token's closing quote and next+1 the blank, so next+2 is the opening quote
        // of the following token.
        pos = next + 2;
    }
    const int last = text.size() - 1;
    // Trace for "\"a\" \"b c\"" (9 characters): the separator is found at 2, giving "a", and pos
    // becomes 4; last is 8, giving "b c". The last <= pos test refuses a lone quote that would
    // have to both open and close a token.
    if (last <= pos || text.at(last) != QLatin1Char('"'))
        return false;
    tokens << text.mid(pos + 1, last - pos - 1);
    return true;
}
