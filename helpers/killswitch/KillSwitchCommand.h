#pragma once

#include <QHostAddress>
#include <QStringList>

// The helper's command line: "enable all <server> [local]" or "disable all".
struct KillSwitchCommand {
    enum class Kind { Invalid, Enable, Disable };

    Kind kind = Kind::Invalid;
    QHostAddress server;
    bool allowLocal = false;
    // Why the arguments were refused.
    QString error;

    static KillSwitchCommand parse(const QStringList &arguments);
};
