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
            inDesktopGroup = line == desktopGroup;
            continue;
        }
        if (!inDesktopGroup)
            continue;
        // A hidden entry is one the desktop's own settings turned off.
        if (line == QLatin1String("Hidden=true"))
            return {};
        if (line.startsWith(QLatin1String("Exec=")))
            command = line.mid(5);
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
    file.commit();
}

} // namespace Platform
