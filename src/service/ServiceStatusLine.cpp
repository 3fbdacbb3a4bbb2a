/*
 * Parses a service status line: a "started:" or "finished:" prefix followed by comma-separated
 * fields, where the code is taken from the second field and the process name from the last.
 */
#include "service/ServiceStatusLine.h"

#include <QStringList>

ServiceStatusLine ServiceStatusLine::parse(const QString &line)
{
    static const QString startedPrefix = QStringLiteral("started:");
    static const QString finishedPrefix = QStringLiteral("finished:");

    ServiceStatusLine status;
    QString prefix;
    if (line.startsWith(startedPrefix)) {
        status.kind = Kind::Started;
        prefix = startedPrefix;
    } else if (line.startsWith(finishedPrefix)) {
        status.kind = Kind::Finished;
        prefix = finishedPrefix;
    } else {
        return status;
    }

    // Example: "finished:x,3,killswitch" gives code 3 and name "killswitch". A single field
    // becomes the name, and the code stays 0.
    const QStringList fields = QString(line).remove(prefix).split(QLatin1Char(','));
    if (fields.size() >= 2) {
        bool ok = false;
        const uint code = fields.at(1).toUInt(&ok);
        // A code that is not an unsigned number is read as 0.
        status.code = ok ? code : 0;
    }
    status.processName = fields.last();
    return status;
}
