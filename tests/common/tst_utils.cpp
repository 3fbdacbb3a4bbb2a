/*
 * Tests the helpers in Utils: joining text, shortening command lines for logs, telling address
 * kinds apart, looking up process names, building executable and data paths, writing files,
 * copying a source into a temporary file, and reading shell command output. Each data-driven test
 * has a `_data` slot that adds named rows and a test slot that fetches one row per run. Expected
 * warnings and critical messages are registered with `QTest::ignoreMessage` before the call that
 * emits them. An ignored message that never arrives fails the test.
 */
#include "common/Utils.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

class TestUtils : public QObject {
    Q_OBJECT

private slots:
    void joinNonEmpty_data();
    void joinNonEmpty();
    void commandLineForLog_data();
    void commandLineForLog();
    void addressTests_data();
    void addressTests();
    void processListMatchesWholeCaseSensitiveNames_data();
    void processListMatchesWholeCaseSensitiveNames();
    void executableNameHasNoDirectoryUnlessAsked();
    void sharedDataFolderFollowsOverride();
    void separatorLineAndEmptyFile();
    void nativeTemporaryFileCopiesSource();
    void missingSourceGivesNoTemporaryFile();
    void shellCommandOutput();
};

void TestUtils::joinNonEmpty_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("joined");

    // Entries that are empty or blank after trimming are dropped, while the kept entries keep
    // their own blanks. With ", " as the separator, " a " and "b" give " a , b".
    QTest::newRow("empty and blank only") << QStringList { QString(), QStringLiteral("  ") } << QString();
    QTest::newRow("blank dropped, text kept unchanged")
        << QStringList { QStringLiteral(" a "), QStringLiteral("\t"), QStringLiteral("b") } << QStringLiteral(" a , b");
    QTest::newRow("single") << QStringList { QStringLiteral("x") } << QStringLiteral("x");
}

void TestUtils::joinNonEmpty()
{
    QFETCH(QStringList, list);
    QFETCH(QString, joined);
    QCOMPARE(Utils::joinNonEmpty(list, QStringLiteral(", ")), joined);
}

void TestUtils::commandLineForLog_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("shortened");

    // Each part shrinks to its file name with quotes removed, and both backslash and forward slash
    // count as separators. So the quoted exe path becomes openvpn.exe and "C:/x/y.ovpn" becomes
    // y.ovpn.
    QTest::newRow("quoted windows path") << QStringLiteral(
        "\"C:\\Brisvane\\openvpn\\bin\\openvpn.exe\" --config \"C:/x/y.ovpn\"")
                                         << QStringLiteral("openvpn.exe --config y.ovpn");
    // Splitting happens before unquoting, so a path with blanks keeps its last folder names.
    QTest::newRow("quoted path with blanks") << QStringLiteral("\"C:\\Program Files\\Brisvane VPN\\dns.exe\" vpn")
                                             << QStringLiteral("Program Brisvane dns.exe vpn");
    QTest::newRow("unix path") << QStringLiteral("/opt/b/killswitch on 1.2.3.4")
                               << QStringLiteral("killswitch on 1.2.3.4");
    // A tab counts as a blank, so a space, a tab and a space between two words collapse to one
    // space.
    QTest::newRow("runs of blanks become one") << QStringLiteral("dns \t vpn") << QStringLiteral("dns vpn");
    QTest::newRow("leading blank keeps an empty part") << QStringLiteral(" dns") << QStringLiteral(" dns");
}

void TestUtils::commandLineForLog()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, shortened);
    QCOMPARE(Utils::commandLineForLog(commandLine), shortened);
}

void TestUtils::addressTests_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ipv4");
    QTest::addColumn<bool>("ipv6");
    QTest::addColumn<bool>("any");

    QTest::newRow("any") << QStringLiteral("0.0.0.0") << true << false << true;
    QTest::newRow("ipv4") << QStringLiteral("10.8.0.1") << true << false << false;
    QTest::newRow("ipv6") << QStringLiteral("fd00:dead:beef:cafe::1") << false << true << false;
    QTest::newRow("name") << QStringLiteral("example") << false << false << false;
    // The leading space still passes the IPv4 test, but the any-address test is expected to fail
    // on the padded text.
    QTest::newRow("padded any is not any") << QStringLiteral(" 0.0.0.0") << true << false << false;
}

void TestUtils::addressTests()
{
    QFETCH(QString, text);
    QFETCH(bool, ipv4);
    QFETCH(bool, ipv6);
    QFETCH(bool, any);
    QCOMPARE(Utils::isIpv4Address(text), ipv4);
    QCOMPARE(Utils::isIpv6Address(text), ipv6);
    QCOMPARE(Utils::isAnyAddress(text), any);
}

void TestUtils::processListMatchesWholeCaseSensitiveNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("running");

    QTest::newRow("exact name from a path") << QStringLiteral("C:/Program Files/B/keelhaven.exe") << true;
    QTest::newRow("other case") << QStringLiteral("Keelhaven.exe") << false;
    QTest::newRow("prefix of a name") << QStringLiteral("keel") << false;
    QTest::newRow("absent") << QStringLiteral("dns.exe") << false;
}

void TestUtils::processListMatchesWholeCaseSensitiveNames()
{
    QFETCH(QString, path);
    QFETCH(bool, running);
    // "keelhaven.exe.bak" is in the list so that a prefix or substring match would wrongly
    // succeed. Only the file name of the path, compared whole and with case, counts. "C:/Program
    // Files/B/keelhaven.exe" reduces to keelhaven.exe and matches, while "keel" and
    // "Keelhaven.exe" do not.
    const QStringList names
        = { QStringLiteral("System"), QStringLiteral("keelhaven.exe"), QStringLiteral("keelhaven.exe.bak") };
    QCOMPARE(Utils::processListContains(names, path), running);
}

void TestUtils::executableNameHasNoDirectoryUnlessAsked()
{
    const QString bare = Utils::executableName(QStringLiteral("dns"), false);
    // The bare name only has to start with "dns", which leaves room for a platform suffix.
    QVERIFY(!bare.contains(QLatin1Char('/')) && bare.startsWith(QStringLiteral("dns")));
    const QString full = Utils::executableName(QStringLiteral("dns"), true);
    // With true, the name starts with the application directory in native separators and still
    // ends with the bare name.
    QVERIFY(full.startsWith(QDir::toNativeSeparators(QCoreApplication::applicationDirPath())));
    QVERIFY(full.endsWith(bare));
}

void TestUtils::sharedDataFolderFollowsOverride()
{
    // The variable replaces the base of the shared data folder, and "Brisvane VPN" is appended to
    // it. The log folder is expected to be the same folder. The variable is unset afterwards so
    // that later tests see the default paths.
    qputenv("BRISVANE_SHARED_DATA_BASE", "/tmp/shared-base");
    QCOMPARE(Utils::programDataPath(), QStringLiteral("/tmp/shared-base/Brisvane VPN"));
    QCOMPARE(Utils::logDataPath(), Utils::programDataPath());
    qunsetenv("BRISVANE_SHARED_DATA_BASE");
}

void TestUtils::separatorLineAndEmptyFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vpn.log"));
    Utils::createEmptyFile(path);
    QCOMPARE(QFileInfo(path).size(), 0);
    QVERIFY(Utils::writeTextFile(path, QStringLiteral("old\n")));
    Utils::appendSeparatorLine(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // The separator is 80 '=' characters plus a newline, appended after the existing content.
    QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("old\n") + QString(80, QLatin1Char('=')) + "\n");

    // The warning is registered before the call. A path under a folder that does not exist cannot
    // be opened, and `writeTextFile` reports this by returning false.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^Utils: Cannot open file '.*' in append mode$")));
    Utils::appendSeparatorLine(dir.filePath(QStringLiteral("missing/x.log")));
    QVERIFY(!Utils::writeTextFile(dir.filePath(QStringLiteral("missing/x.log")), QStringLiteral("x")));
}

void TestUtils::nativeTemporaryFileCopiesSource()
{
    // The source is a Qt resource path, which is copied into a file with a real name on disk. The
    // caller takes ownership of the returned object, and `QScopedPointer` deletes it at the end of
    // the scope.
    QScopedPointer<QTemporaryFile> copy(Utils::createNativeTemporaryFile(QStringLiteral(":/template.conf")));
    QVERIFY(copy);
    QVERIFY(QFileInfo::exists(copy->fileName()));
    QVERIFY(copy->open());
    QCOMPARE(copy->readAll(), QByteArray("remote 10.0.0.1\n"));
}

void TestUtils::missingSourceGivesNoTemporaryFile()
{
    // For a source that cannot be read, a critical message is logged and a null pointer is
    // returned.
    QTest::ignoreMessage(QtCriticalMsg, "Utils: Cannot read local temporary file for path ':/no/such/template'");
    QVERIFY(!Utils::createNativeTemporaryFile(QStringLiteral(":/no/such/template")));
}

void TestUtils::shellCommandOutput()
{
    // With true, the output is simplified: outer blanks and the trailing newline go, and inner
    // runs become one space. With false, the raw output is returned, newline included.
    QCOMPARE(Utils::runShellCommand(QStringLiteral("echo '  a   b  '"), true), QStringLiteral("a b"));
    QCOMPARE(Utils::runShellCommand(QStringLiteral("echo x"), false), QStringLiteral("x\n"));
}

QTEST_GUILESS_MAIN(TestUtils)
#include "tst_utils.moc"
