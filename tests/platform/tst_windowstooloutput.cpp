/*
 * Tests parsers of Windows tool output and the Windows name builder against fixtures and literal
 * text. Process captions, driver listings and the build plus display version each go through a
 * single Platform function whose result is compared directly.
 */
#include "platform/OsName.h"
#include "platform/ProcessList.h"
#include "platform/WireGuardDriver.h"

#include <QFile>
#include <QtTest>

class TestWindowsToolOutput : public QObject {
    Q_OBJECT

private slots:
    void wmicCaptions();
    void driverQuery_data();
    void driverQuery();
    void windowsName_data();
    void windowsName();
};

namespace {
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(TEST_DATA_DIR "/platform/") + QLatin1String(name));
    // A missing fixture yields empty input rather than a test failure.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

void TestWindowsToolOutput::wmicCaptions()
{
    const QStringList names = Platform::parseWmicCaptions(fixture("wmic-process-caption.txt"));
    // The header word "Caption" is kept as the first entry, and names containing spaces stay
    // whole.
    QCOMPARE(names, (QStringList { "Caption", "System Idle Process", "System", "keelhaven.exe", "Brisvane VPN.exe" }));
    QVERIFY(Platform::parseWmicCaptions(QByteArray()).isEmpty());
}

void TestWindowsToolOutput::driverQuery_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("installed");

    const QString listing = QString::fromLatin1(fixture("driverquery-wireguard.txt"));
    QTest::newRow("driver listed") << listing << true;
    // Only the driver file name is renamed, so the result depends on that name appearing in the
    // listing.
    QTest::newRow("driver missing") << QString(listing).replace(QStringLiteral("wireguard.sys"),
        QStringLiteral("wg.sys")) << false;
    QTest::newRow("file named on a line without the name")
        << QStringLiteral("Other  C:\\drivers\\wireguard.sys\r\n") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestWindowsToolOutput::driverQuery()
{
    QFETCH(QString, output);
    QFETCH(bool, installed);
    QCOMPARE(Platform::driverQueryListsWireGuard(output), installed);
}

void TestWindowsToolOutput::windowsName_data()
{
    QTest::addColumn<int>("build");
    QTest::addColumn<QString>("displayVersion");
    QTest::addColumn<QString>("name");

    QTest::newRow("windows 10") << 19045 << "22H2"
                                << "Windows 10 Version 22H2";
    QTest::newRow("windows 11 with display version") << 22631 << "23H2"
                                                     << "Windows 11 Version 23H2 (build 22631)";
    QTest::newRow("windows 11 without") << 22000 << ""
                                        << "Windows 11 (build 22000)";
}

void TestWindowsToolOutput::windowsName()
{
    QFETCH(int, build);
    QFETCH(QString, displayVersion);
    QFETCH(QString, name);
    // Every row passes the same Windows 10 product text; rows with builds 22631 and 22000 are
    // still named Windows 11, so the name follows the build, not that text.
    QCOMPARE(Platform::windowsOsName(build, QStringLiteral("Windows 10 Version 22H2"), displayVersion), name);
}

QTEST_APPLESS_MAIN(TestWindowsToolOutput)
#include "tst_windowstooloutput.moc"
