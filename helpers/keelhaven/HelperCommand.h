#pragma once

#include <QStringList>

// One text frame from the client: announce itself, run a program, stop or kill processes by name.
struct HelperCommand {
    enum class Kind { Invalid, Init, Start, Stop, Kill };

    Kind kind = Kind::Invalid;
    // Start: the program path and its arguments, quotes removed.
    QStringList arguments;
    // Stop and Kill: the process name.
    QString name;

    static HelperCommand parse(const QString &frame);
    // Tokens each wrapped in double quotes and separated by one blank; false when the text is not of that form.
    static bool splitQuoted(const QString &text, QStringList &tokens);
};
