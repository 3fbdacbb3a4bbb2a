/*
 * Splits wmic process-caption output into names, decoding with the local 8-bit codec.
 */
#include "platform/ProcessList.h"

#include <QRegularExpression>

namespace Platform {

QStringList parseWmicCaptions(const QByteArray &output)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]"));
    QStringList names;
    // Splitting on CR and LF alike, empty parts skipped, handles CRLF line ends.
    const QStringList lines = QString::fromLocal8Bit(output).split(lineBreaks, Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QString simplified = line.simplified();
        if (!simplified.isEmpty())
            names << simplified;
    }
    return names;
}

} // namespace Platform
