#include "RingLog.h"

#include <QFile>
#include <QtEndian>

#include <fcntl.h>
#include <unistd.h>

RingLog::RingLog(const QString &path, int capacity)
    : m_path(path)
    , m_capacity(capacity)
{
}

bool RingLog::append(const QString &text, const QDateTime &time)
{
    QByteArray record(recordSize, '\0');
    qToLittleEndian<qint64>(time.toMSecsSinceEpoch() * 1000000, record.data());
    QByteArray utf8 = text.toUtf8().left(textSize);
    // A cut must not leave half a character behind.
    while (!utf8.isEmpty() && QString::fromUtf8(utf8).toUtf8() != utf8)
        utf8.chop(1);
    record.replace(8, utf8.size(), utf8);

    if (m_count < m_capacity) {
        m_records += record;
        ++m_count;
    } else {
        m_records.replace(m_next * recordSize, recordSize, record);
    }
    m_next = (m_next + 1) % m_capacity;

    QByteArray header(headerSize, '\0');
    qToLittleEndian<quint32>(magic, header.data());
    qToLittleEndian<qint32>(m_count, header.data() + 4);
    // Rewritten in place, so a reader holding the file open stays on it.
    // Written as root into the client's folder: a link planted there must not redirect the write.
    const int descriptor
        = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false;
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    const QByteArray content = header + m_records;
    return file.write(content) == content.size() && file.resize(content.size());
}
