#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Writer of the tunnel's binary ring log: a header, then fixed-size time-stamped records that wrap around.
class RingLog {
public:
    static constexpr quint32 magic = 0x0BADBABE;
    static constexpr int headerSize = 8;
    static constexpr int textSize = 512;
    static constexpr int recordSize = 8 + textSize;

    explicit RingLog(const QString &path, int capacity = 2048);

    // Writes header and records again from the start, so the header always counts the records present.
    bool append(const QString &text, const QDateTime &time = QDateTime::currentDateTimeUtc());

private:
    QString m_path;
    int m_capacity;
    int m_count = 0;
    int m_next = 0;
    QByteArray m_records;
};
