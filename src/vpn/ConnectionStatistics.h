#pragma once

#include <QString>

// Bytes received and sent since the tunnel started, as the tunnel program counts them.
struct ConnectionStatistics {
    ConnectionStatistics() = default;
    ConnectionStatistics(quint64 received, quint64 sent);
    // Size texts such as "2.5 MiB"; an unknown unit logs a parse error and counts 0.
    ConnectionStatistics(const QString &receivedText, const QString &sentText);

    static quint64 parseSize(const QString &text);

    quint64 received = 0;
    quint64 sent = 0;
};
