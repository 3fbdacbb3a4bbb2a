/*
 * Tests that WireGuardLogger turns a binary log into dated text lines. The log is a little-endian
 * header holding a magic number and a record count, followed by fixed-size records of a nanosecond
 * timestamp and text. The helpers build headers and records in that layout. Each test points a
 * logger at a file, calls readAvailable and checks the lineCount and lineReaded signals through
 * spies. The cases cover fixtures, a written file with edge values, a missing file and a file that
 * grows while watched.
 */
#include "vpn/WireGuardLogger.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {
QString fixture(const QString &name)
{
    return QStringLiteral(TEST_DATA_DIR "/vpn/") + name;
}

QByteArray header(qint32 count)
{
    // The magic goes at offset 0 and the signed count at offset 4; any further header bytes stay
    // zero.
    QByteArray bytes(WireGuardLogger::headerSize, '\0');
    qToLittleEndian<quint32>(WireGuardLogger::magic, bytes.data());
    qToLittleEndian<qint32>(count, bytes.data() + 4);
    return bytes;
}

QByteArray record(qint64 nanoseconds, const QByteArray &text)
{
    // The timestamp goes at offset 0 and the text from offset 8. replace swaps in exactly
    // text.size() bytes, so the record keeps recordSize and the unused text bytes stay zero.
    QByteArray bytes(WireGuardLogger::recordSize, '\0');
    qToLittleEndian<qint64>(nanoseconds, bytes.data());
    bytes.replace(8, text.size(), text);
    return bytes;
}

QStringList lines(const QSignalSpy &spy)
{
    // Takes the first argument of each caught signal as a string, in emission order.
    QStringList texts;
    for (const QList<QVariant> &arguments : spy)
        texts << arguments.at(0).toString();
    return texts;
}
} // namespace

class TestWireGuardLogger : public QObject {
    Q_OBJECT

private slots:
    void fixtureFiles_data();
    void fixtureFiles();
    void fullLengthTextAndEpoch();
    void missingFile();
    void appendedRecordsAreReadOnChange();
};

void TestWireGuardLogger::fixtureFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QVariantList>("counts");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("three records") << QStringLiteral("wireguard-three-records.bin") << QVariantList { 3 }
                                   << QStringList { QStringLiteral("2023-11-14 22:13:20 Starting wireguard-go version "
                                                                   "0.0.20230223"),
                                          QStringLiteral("2023-11-14 22:13:21 Interface up"),
                                          QStringLiteral("2023-11-14 22:13:22 Received handshake response ✓") };
    // The header claims three records but the file holds fewer bytes; lineCount still reports 3
    // while only the one complete record becomes a line.
    QTest::newRow("count beyond the records present: only whole records")
        << QStringLiteral("wireguard-truncated.bin") << QVariantList { 3 }
        << QStringList { QStringLiteral("2023-11-14 22:13:20 Starting wireguard-go version 0.0.20230223") };
    QTest::newRow("wrong magic") << QStringLiteral("wireguard-garbled.bin") << QVariantList() << QStringList();
    QTest::newRow("negative count") << QStringLiteral("wireguard-negative-count.bin") << QVariantList()
                                    << QStringList();
}

void TestWireGuardLogger::fixtureFiles()
{
    QFETCH(QString, file);
    QFETCH(QVariantList, counts);
    QFETCH(QStringList, expected);

    WireGuardLogger logger;
    QSignalSpy countSpy(&logger, &WireGuardLogger::lineCount);
    QSignalSpy lineSpy(&logger, &WireGuardLogger::lineReaded);
    // An empty counts list marks a fixture whose header is refused, so the logger's critical
    // message is expected rather than counted as a failure.
    if (counts.isEmpty())
        QTest::ignoreMessage(QtCriticalMsg, "WireGuardLogger: Cannot read header!");
    logger.setFileName(fixture(file));
    logger.readAvailable();

    QVariantList emittedCounts;
    for (const QList<QVariant> &arguments : qAsConst(countSpy))
        emittedCounts << arguments.at(0);
    QCOMPARE(emittedCounts, counts);
    QCOMPARE(lines(lineSpy), expected);

    // Everything has been read; a second call finds nothing new.
    logger.readAvailable();
    QCOMPARE(lineSpy.count(), expected.size());
}

void TestWireGuardLogger::fullLengthTextAndEpoch()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.bin"));
    const QByteArray full(WireGuardLogger::textSize, 'x');
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Two records: timestamp 0, and a text of exactly textSize bytes with no zero after it, which
    // must still be read to its full length.
    file.write(header(2) + record(0, "epoch") + record(999999999, full));
    file.close();

    WireGuardLogger logger;
    QSignalSpy lineSpy(&logger, &WireGuardLogger::lineReaded);
    logger.setFileName(path);
    logger.readAvailable();
    // 999999999 nanoseconds is one short of a second, so the second line still shows 00:00:00, as
    // timestamp 0 does.
    QCOMPARE(lines(lineSpy),
        QStringList({ QStringLiteral("1970-01-01 00:00:00 epoch"),
            QStringLiteral("1970-01-01 00:00:00 ") + QString::fromLatin1(full) }));
}

void TestWireGuardLogger::missingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.bin"));
    WireGuardLogger logger;
    QSignalSpy lineSpy(&logger, &WireGuardLogger::lineReaded);
    // arg inserts the temporary path, so the expected message matches only this file.
    QTest::ignoreMessage(QtCriticalMsg, qPrintable(QStringLiteral("WireGuardLogger: Can't open file '%1'!").arg(path)));
    logger.setFileName(path);
    logger.readAvailable();
    QCOMPARE(lineSpy.count(), 0);
}

// A fresh block after the part already read must carry its own header; records alone are refused.
void TestWireGuardLogger::appendedRecordsAreReadOnChange()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(header(1) + record(0, "first"));
    file.flush();

    WireGuardLogger logger;
    QSignalSpy lineSpy(&logger, &WireGuardLogger::lineReaded);
    logger.setFileName(path);
    logger.readAvailable();
    QCOMPARE(lineSpy.count(), 1);

    file.write(header(1) + record(0, "second"));
    file.flush();
    // There is no readAvailable call here: QTRY_COMPARE waits while the event loop runs, so the
    // logger must notice the file change itself and read the new block.
    QTRY_COMPARE(lineSpy.count(), 2);
    QCOMPARE(lineSpy.at(1).at(0).toString(), QStringLiteral("1970-01-01 00:00:00 second"));

    QTest::ignoreMessage(QtCriticalMsg, "WireGuardLogger: Cannot read header!");
    // Records written with no header before them are rejected with the header message and emit no
    // line.
    file.write(record(0, "third"));
    file.flush();
    logger.readAvailable();
    QCOMPARE(lineSpy.count(), 2);

    // After reset, even a well-formed header and record read with readAvailable add no line.
    logger.reset();
    file.write(header(1) + record(0, "after reset"));
    file.flush();
    logger.readAvailable();
    QCOMPARE(lineSpy.count(), 2);
}

QTEST_GUILESS_MAIN(TestWireGuardLogger)
#include "tst_wireguardlogger.moc"
