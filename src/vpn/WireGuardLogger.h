/*
 * Declares the reader for the tunnel's ring log and the fixed sizes of its header and records.
 */
#pragma once

#include <QFile>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

// Reads the WireGuard tunnel's binary ring log and turns its records into time-stamped log lines.
class WireGuardLogger : public QObject {
    Q_OBJECT

public:
    static constexpr quint32 magic = 0x0BADBABE;
    static constexpr int headerSize = 8;
    static constexpr int textSize = 512;
    // Each record is an 8-byte timestamp followed by 512 bytes of text, 520 bytes in all.
    static constexpr int recordSize = 8 + textSize;

    explicit WireGuardLogger(QObject *parent = nullptr);

    void setFileName(const QString &path);
    void readAvailable();
    void reset();

signals:
    // Emitted with the header's count before the records are read.
    void lineCount(int lineCount);
    void lineReaded(const QString &line);

public slots:
    void onFileChanged(const QString &path);

private:
    void parse(const QByteArray &block);

    QFile m_file;
    QFileSystemWatcher m_watcher;
    int m_lineCount = 0;
};
