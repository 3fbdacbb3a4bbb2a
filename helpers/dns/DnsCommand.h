#pragma once

#include <QStringList>

// The helper's command line: "vpn" or "user" followed by "<connection>@<servers>" elements, or "reset".
struct DnsCommand {
    enum class Kind { Invalid, Vpn, User, Reset };

    Kind kind = Kind::Invalid;
    // Every server of every element, in order and without repeats, in the address's canonical form.
    QStringList servers;
    // Why the arguments were refused.
    QString error;

    static DnsCommand parse(const QStringList &arguments);
};
