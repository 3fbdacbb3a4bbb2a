/*
 * Lists the names of running processes by scanning the numeric entries of /proc and naming each
 * from its command line or, failing that, its comm file.
 */
#include "platform/ProcessList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Platform {

namespace {
QString processName(const QString &procEntry)
{
    // The command line is readable for every process, unlike the exe link of another user's process.
    QFile cmdline(procEntry + QStringLiteral("/cmdline"));
    if (cmdline.open(QIODevice::ReadOnly)) {
        // argv0 is the text before the first NUL; for '/usr/bin/foo\0--x\0' the name is 'foo'. An
        // empty cmdline falls through to comm.
        const QByteArray argv0 = cmdline.readAll().split('\0').value(0);
        if (!argv0.isEmpty())
            return QFileInfo(QString::fromLocal8Bit(argv0)).fileName();
    }
    QFile comm(procEntry + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly))
        return QString::fromLocal8Bit(comm.readAll()).trimmed();
    return {};
}
} // namespace

QStringList runningProcessNames()
{
    QStringList names;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        // Only entries that parse as integers are processes; entries such as self or net are
        // skipped.
        entry.toInt(&isPid);
        if (!isPid)
            continue;
        const QString name = processName(QStringLiteral("/proc/") + entry);
        // Processes that exit mid-scan or give no name are left out; duplicate names are kept.
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

} // namespace Platform
