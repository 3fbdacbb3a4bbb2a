/*
 * Produces systemd unit file names and unit text: service names are lower-cased with blanks turned
 * to hyphens, the program path is quoted as one ExecStart word, and '%' is doubled in each
 * inserted value.
 */
#include "platform/SystemdUnit.h"

namespace {
// "%" starts a specifier in every unit setting.
QString escapeSpecifiers(QString text)
{
    return text.replace(QLatin1Char('%'), QLatin1String("%%"));
}
} // namespace

namespace Platform {

QString systemdUnitName(const QString &serviceName)
{
    // simplified() collapses runs of blanks first, so "My  App" becomes "my-app.service".
    return serviceName.toLower().simplified().replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".service");
}

QString systemdQuoted(const QString &word)
{
    QString escaped = escapeSpecifiers(word);
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        // "$NAME" would be replaced by an environment variable.
        .replace(QLatin1Char('$'), QLatin1String("$$"));
    // Example: /opt/x$y is written as "/opt/x$$y", quotes included.
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString systemdUnitText(const QString &description, const QString &programPath)
{
    // The description is simplified so an embedded newline cannot start a new setting line.
    return QStringLiteral("[Unit]\n"
                          "Description=%1\n"
                          "After=network.target\n"
                          "\n"
                          "[Service]\n"
                          "Type=simple\n"
                          "ExecStart=%2\n"
                          "Restart=on-failure\n"
                          "User=root\n"
                          "\n"
                          "[Install]\n"
                          "WantedBy=multi-user.target\n")
        .arg(escapeSpecifiers(description).simplified(), systemdQuoted(programPath));
}

} // namespace Platform
