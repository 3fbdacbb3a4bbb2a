/*
 * Checks how ConnectionStatistics turns its received and sent size texts into byte counts. Each
 * text is a number, one blank and a unit from B to TiB, scaled by powers of 1024. A unit outside
 * that set, a missing blank or an empty text logs a critical parse error naming the text. That
 * field becomes 0, while the other field is still parsed.
 */
#include "vpn/ConnectionStatistics.h"

#include <QtTest>

class TestConnectionStatistics : public QObject {
    Q_OBJECT

private slots:
    void parsesSizeTexts_data();
    void parsesSizeTexts();
    void unknownUnitIsParseError_data();
    void unknownUnitIsParseError();
};

void TestConnectionStatistics::parsesSizeTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint64>("bytes");

    QTest::newRow("bytes") << QStringLiteral("512 B") << quint64(512);
    QTest::newRow("zero bytes") << QStringLiteral("0 B") << quint64(0);
    QTest::newRow("fraction of KiB") << QStringLiteral("1.5 KiB") << quint64(1536);
    // 1.001 × 1024 = 1025.024, and the fractional byte is dropped rather than rounded up.
    QTest::newRow("fraction cut off") << QStringLiteral("1.001 KiB") << quint64(1025);
    QTest::newRow("MiB") << QStringLiteral("2.5 MiB") << quint64(2621440);
    QTest::newRow("GiB") << QStringLiteral("1 GiB") << quint64(1073741824);
    QTest::newRow("TiB") << QStringLiteral("2 TiB") << quint64(2199023255552);
    // Single precision keeps 24 bits of mantissa: 16777217 rounds to 16777216.
    QTest::newRow("single precision loses low digits") << QStringLiteral("16777217 B") << quint64(16777216);
    // The unit is known here, so only the number fails to read and the byte count falls to 0.
    QTest::newRow("not a number counts 0") << QStringLiteral("abc MiB") << quint64(0);
}

void TestConnectionStatistics::parsesSizeTexts()
{
    QFETCH(QString, text);
    QFETCH(quint64, bytes);
    const ConnectionStatistics statistics(text, QStringLiteral("1 KiB"));
    QCOMPARE(statistics.received, bytes);
    QCOMPARE(statistics.sent, quint64(1024));
}

void TestConnectionStatistics::unknownUnitIsParseError_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("KB without i") << QStringLiteral("3 KB");
    QTest::newRow("lower-case unit") << QStringLiteral("3 kib");
    QTest::newRow("no blank before unit") << QStringLiteral("3KiB");
    // A null text is named as an empty string in the expected message.
    QTest::newRow("empty") << QString();
}

void TestConnectionStatistics::unknownUnitIsParseError()
{
    QFETCH(QString, text);
    // The test fails unless exactly this critical line is logged, so each row proves the parse
    // error happens.
    QTest::ignoreMessage(QtCriticalMsg, qPrintable(QStringLiteral("ConnectionStatistics: Parse error, %1").arg(text)));
    const ConnectionStatistics statistics(QStringLiteral("2 B"), text);
    // The received text still parses, showing that a bad sent text spoils only its own field.
    QCOMPARE(statistics.received, quint64(2));
    QCOMPARE(statistics.sent, quint64(0));
}

QTEST_GUILESS_MAIN(TestConnectionStatistics)
#include "tst_connectionstatistics.moc"
