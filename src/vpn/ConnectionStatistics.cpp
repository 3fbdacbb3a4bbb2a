#include "vpn/ConnectionStatistics.h"

#include "common/Log.h"

#include <array>
#include <utility>

ConnectionStatistics::ConnectionStatistics(quint64 received, quint64 sent)
    : received(received)
    , sent(sent)
{
}

ConnectionStatistics::ConnectionStatistics(const QString &receivedText, const QString &sentText)
    : received(parseSize(receivedText))
    , sent(parseSize(sentText))
{
}

quint64 ConnectionStatistics::parseSize(const QString &text)
{
    static const std::array<std::pair<QString, float>, 5> units { {
        { QStringLiteral(" B"), 1.0f },
        { QStringLiteral(" KiB"), 1024.0f },
        { QStringLiteral(" MiB"), 1048576.0f },
        { QStringLiteral(" GiB"), 1073741824.0f },
        { QStringLiteral(" TiB"), 1099511627776.0f },
    } };
    for (const auto &[ending, factor] : units) {
        if (!text.endsWith(ending, Qt::CaseSensitive))
            continue;
        // Single precision on purpose: large counts lose their low digits just as the helper reports them.
        const float value = QString(text).remove(ending, Qt::CaseSensitive).toFloat() * factor;
        // Negative, NaN or too large values have no unsigned counterpart.
        if (!(value >= 0.0f) || value >= 18446744073709551616.0f)
            return 0;
        return static_cast<quint64>(value);
    }
    Log::critical(QStringLiteral("ConnectionStatistics")) << QStringLiteral("Parse error, %1").arg(text);
    return 0;
}
