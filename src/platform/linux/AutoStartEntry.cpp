/*
 * Reads and writes the XDG autostart .desktop entry of a given name under the user's config
 * folder. autoStartCommand returns the Exec value of the [Desktop Entry] group, or empty when the
 * file is missing or the entry is turned off. setAutoStartCommand writes a fresh enabled entry, or
 * deletes the file for an empty command, so a read after a write returns the written command.
 */
#include "platform/AutoStartEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

namespace Platform {

namespace {
const QString desktopGroup = QStringLiteral("[Desktop Entry]");

// An XDG autostart entry; the config location honours XDG_CONFIG_HOME.
QString entryPath(const QString &name)
{
    return QStringLiteral("%1/autostart/%2.desktop")
        .arg(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), name);
}
} // namespace

QString autoStartCommand(const QString &name)
{
    QFile file(entryPath(name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString command;
    bool inDesktopGroup = false;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    QString line;
    while (stream.readLineInto(&line)) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Each group header switches the state, so keys of later groups such as desktop
            // actions are ignored.
            inDesktopGroup = line == desktopGroup;
            continue;
        }
        const int separator = line.indexOf(QLatin1Char('='));
        if (!inDesktopGroup || separator < 0)
            continue;
        const QString key = line.left(separator).trimmed();
        const QString value = line.mid(separator + 1).trimmed();
        // The desktop's own start-up settings turn an entry off with either key.
        if ((key == QLatin1String("Hidden") && value == QLatin1String("true"))
            || (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false")))
            return {};
        // A later Exec line overrides an earlier one, while a disabling key anywhere in the group
        // ends the read with empty.
        if (key == QLatin1String("Exec"))
            command = value;
    }
    return command;
}

void setAutoStartCommand(const QString &name, const QString &command)
{
    const QString path = entryPath(name);
    if (command.isEmpty()) {
        QFile::remove(path);
        return;
    }
    // The autostart folder may not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    stream << desktopGroup << '\n'
           << "Type=Application\n"
           << "Name=" << QStringLiteral(BRISVANE_PRODUCT_TITLE) << '\n'
           << "Exec=" << command << '\n'
           << "Terminal=false\n"
           << "X-GNOME-Autostart-enabled=true\n";
    stream.flush();
    // QSaveFile replaces the entry only on commit, so a failed write leaves the previous entry in
    // place.
    file.commit();
}

} // namespace Platform
