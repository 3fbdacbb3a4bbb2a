/*
 * Follows the tunnel's binary log. setFileName opens the file and watches it, and readAvailable
 * reads from the current position to the end. parse checks the 8-byte header and turns each
 * 520-byte record into a dated text line that is logged and emitted. A change reported by the
 * watcher triggers another read.
 */
#include "vpn/WireGuardLogger.h"

#include "common/Log.h"

#include <QDateTime>
#include <QtEndian>

WireGuardLogger::WireGuardLogger(QObject *parent)
    : QObject(parent)
    , m_watcher(this)
{
    setObjectName(QStringLiteral("WireGuardLogger"));
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &WireGuardLogger::onFileChanged);
}

void WireGuardLogger::setFileName(const QString &path)
{
    m_file.close();
    m_file.setFileName(path);
    // On failure the old watch stays as it was and nothing is read.
    if (!m_file.open(QIODevice::ReadOnly)) {
        Log::critical(this) << QStringLiteral("Can't open file '%1'!").arg(path);
        return;
    }
    // Only one file is watched at a time, so earlier paths are dropped first.
    const QStringList watched = m_watcher.files();
    if (!watched.isEmpty())
        m_watcher.removePaths(watched);
    m_watcher.addPath(path);
}

void WireGuardLogger::readAvailable()
{
    // Does nothing until setFileName has opened a file, and nothing after reset.
    if (!m_file.isOpen())
        return;
    const QByteArray block = m_file.readAll();
    if (!block.isEmpty())
        parse(block);
}

void WireGuardLogger::reset()
{
    m_file.close();
}

void WireGuardLogger::onFileChanged(const QString &path)
{
    Log::info(this) << QStringLiteral("File '%1' changed").arg(path);
    readAvailable();
}

void WireGuardLogger::parse(const QByteArray &block)
{
    const auto *data = reinterpret_cast<const uchar *>(block.constData());
    // The header holds a little-endian magic number at offset 0 and a non-negative line count at
    // offset 4. A block shorter than 8 bytes, or with either value off, is rejected whole.
    if (block.size() < headerSize || qFromLittleEndian<quint32>(data) != magic
        || qFromLittleEndian<qint32>(data + 4) < 0) {
        Log::critical(this) << "Cannot read header!";
        return;
    }
    m_lineCount = qFromLittleEndian<qint32>(data + 4);
    Log::info(this) << QStringLiteral("Using filename '%1', total lines: %2").arg(m_file.fileName()).arg(m_lineCount);
    emit lineCount(m_lineCount);

    int offset = headerSize;
    // Stops at the line count or after the last complete record: a 1048-byte block (8 + 2 × 520)
    // with a count of 5 yields 2 lines.
    for (int i = 0; i < m_lineCount && block.size() - offset >= recordSize; ++i, offset += recordSize) {
        const qint64 nanoseconds = qFromLittleEndian<qint64>(data + offset);
        const QByteArray field = block.mid(offset + 8, textSize);
        // The text runs to its first NUL byte, or over all 512 bytes when there is none.
        const int end = field.indexOf('\0');
        const QString text = QString::fromUtf8(end < 0 ? field : field.left(end));
        const QString time
            = QDateTime::fromSecsSinceEpoch(nanoseconds / 1000000000).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        const QString line = time + QLatin1Char(' ') + text;
        Log::info(this) << line;
        emit lineReaded(line);
    }
}
