/*
 * Tests the setup tool against fake `tapinstall`, `systemctl` and `modprobe` programs. It covers
 * TAP adapter repair and installation, command running and logging, retried folder removal,
 * writing and removing the systemd unit, quoting for systemd and the command line of the built
 * binary. `initTestCase` puts the fakes first on PATH and points every data and unit location into
 * a temporary folder. `init` empties the `tool` folder before each row. A test writes answer files
 * there with `writeAnswers`, and after the code under test has run, it reads back the logged
 * invocations with `calls`.
 */
#include "CommandRunner.h"
#include "ServiceSetup.h"

#include "platform/SystemdUnit.h"
#include "platform/TapWindowsAdapter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Used both in the expected systemctl calls and as the unit file's name in the redirected unit
// folder.
const QString unitName = QStringLiteral("brisvane-vpn-service.service");
// Canned device IDs and tapinstall replies, with CRLF line endings, that the fake tool hands back
// as answers.
const QString device0 = QStringLiteral("ROOT\\NET\\0000");
const QString device1 = QStringLiteral("ROOT\\NET\\0001");
const QString noDevices = QStringLiteral("No matched devices found.\r\n");
const QString running
    = QStringLiteral("ROOT\\NET\\0000\r\n    Name: TAP-Windows Adapter V9\r\n    Driver is running.\r\n");
const QString disabled
    = QStringLiteral("ROOT\\NET\\0000\r\n    Name: TAP-Windows Adapter V9\r\n    Device is disabled.\r\n");
const QString driverFiles
    = QStringLiteral("ROOT\\NET\\0000\r\n    Driver installed from oemvista.inf. 1 file(s) used by driver:\r\n");
const QString driverNodes
    = QStringLiteral("ROOT\\NET\\0000\r\n    Driver node #0:\r\n        Inf file is oemvista.inf\r\n");

// Builds a find reply with one line per device and a count line. For device0 and device1 the count
// line reads "2 matching device(s) found.".
QString findAnswer(const QStringList &devices)
{
    QString text;
    for (const QString &device : devices)
        text += device + QStringLiteral("                          : TAP-Windows Adapter V9\r\n");
    return text + QStringLiteral("%1 matching device(s) found.\r\n").arg(devices.size());
}
} // namespace

// The setup tool: TAP adapter repair and installation, service registration and the removal of data folders.
class TestProvisor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void installsTapDriver_data();
    void installsTapDriver();
    void runsCommand_data();
    void runsCommand();
    void removesDirectory_data();
    void removesDirectory();
    void uninstallRemovesDataFoldersWithoutService();
    void installWritesSystemdUnit();
    void quotesForSystemd_data();
    void quotesForSystemd();
    void followsCommandLine_data();
    void followsCommandLine();

private:
    // Resolves a path inside the temporary folder that holds every file the tests touch.
    QString path(const QString &relative) const { return m_temp.filePath(relative); }
    void writeAnswers(const QVariantMap &answers) const;
    QStringList calls() const;
    static QString readFile(const QString &filePath);
    static void writeFile(const QString &filePath, const QString &text);

    QTemporaryDir m_temp;
};

void TestProvisor::initTestCase()
{
    QVERIFY(m_temp.isValid());
    QVERIFY(QDir().mkpath(path(QStringLiteral("bin"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("units"))));
    // The fakes come first on the path, so no test reaches the machine's service manager.
    for (const QString &tool :
        { QStringLiteral("tapinstall"), QStringLiteral("systemctl"), QStringLiteral("modprobe") })
        QVERIFY(QFile::link(QStringLiteral(TEST_DATA_DIR "/tools/fake-tool"), path(QStringLiteral("bin/") + tool)));
    // The ':' separator is the Unix PATH form.
    qputenv("PATH", path(QStringLiteral("bin")).toLocal8Bit() + ':' + qgetenv("PATH"));
    qputenv("FAKE_TOOL_DIR", path(QStringLiteral("tool")).toLocal8Bit());
    // The shared data, unit and user data locations all point into the temporary folder, so
    // install and uninstall only touch test files.
    qputenv("BRISVANE_SHARED_DATA_BASE", path(QStringLiteral("shared")).toLocal8Bit());
    qputenv("BRISVANE_SYSTEMD_UNIT_DIR", path(QStringLiteral("units")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", path(QStringLiteral("userdata")).toLocal8Bit());
}

// Runs before each row, so the answers and calls of one row never reach the next.
void TestProvisor::init()
{
    QVERIFY(QDir(path(QStringLiteral("tool"))).removeRecursively());
    QVERIFY(QDir().mkpath(path(QStringLiteral("tool"))));
}

// Each key becomes a file under tool/ that holds its value as text. Exit codes such as "3" are
// stored the same way.
void TestProvisor::writeAnswers(const QVariantMap &answers) const
{
    for (auto it = answers.cbegin(); it != answers.cend(); ++it)
        writeFile(path(QStringLiteral("tool/") + it.key()), it.value().toString());
}

// One entry per logged invocation, with empty lines dropped. A missing calls file gives an empty
// list because readFile returns an empty string.
QStringList TestProvisor::calls() const
{
    return readFile(path(QStringLiteral("tool/calls"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString TestProvisor::readFile(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void TestProvisor::writeFile(const QString &filePath, const QString &text)
{
    // Creates missing parent folders first, so nested paths such as logs/app.log can be written
    // directly.
    QVERIFY(QDir().mkpath(QFileInfo(filePath).absolutePath()));
    QFile file(filePath);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

void TestProvisor::installsTapDriver_data()
{
    QTest::addColumn<QVariantMap>("answers");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QStringList>("expectedCalls");

    // Calls are logged as the program name followed by its arguments, separated by spaces.
    const QString find = QStringLiteral("tapinstall find tap0901");
    const QString install = QStringLiteral("tapinstall install %1/driver/OemVista.inf tap0901").arg(TEST_DATA_DIR);
    // The three probes a device gets when it passes them all, in this order: driver nodes, driver
    // files, status.
    const auto checks = [](const QString &device) {
        return QStringList { QStringLiteral("tapinstall drivernodes @") + device,
            QStringLiteral("tapinstall driverfiles @") + device, QStringLiteral("tapinstall status @") + device };
    };
    // Answers for a device that passes all three probes. Rows copy this map and override single
    // keys.
    const QVariantMap healthy { { QStringLiteral("drivernodes"), driverNodes },
        { QStringLiteral("driverfiles"), driverFiles }, { QStringLiteral("status"), running } };

    // find.1 and find.2 give different replies to the first and second find, as the expected calls
    // show. No device before the install, device0 after it, and then device0 is checked and
    // passes.
    QVariantMap answers = healthy;
    answers.insert(QStringLiteral("find.1"), noDevices);
    answers.insert(QStringLiteral("find.2"), findAnswer({ device0 }));
    QTest::newRow("no device: installed") << answers << true << (QStringList { find, install, find } + checks(device0));

    // Plain "find" answers every find the same way, so the install is tried once and the second
    // find still sees nothing, giving false.
    answers = healthy;
    answers.insert(QStringLiteral("find"), noDevices);
    QTest::newRow("installation brings no device") << answers << false << QStringList { find, install, find };

    // Only the first driverfiles probe fails, so device0 is removed before its status is asked,
    // and the device1 found after the install gets healthy answers.
    answers = healthy;
    answers.insert(QStringLiteral("find.1"), findAnswer({ device0 }));
    answers.insert(QStringLiteral("find.2"), findAnswer({ device1 }));
    answers.insert(
        QStringLiteral("driverfiles.1"), QStringLiteral("No driver information available for the device.\r\n"));
    answers.insert(QStringLiteral("remove"), QStringLiteral("1 device(s) were removed.\r\n"));
    QTest::newRow("device without driver files removed before install")
        << answers << true
        << (QStringList { find, QStringLiteral("tapinstall drivernodes @") + device0,
                QStringLiteral("tapinstall driverfiles @") + device0, QStringLiteral("tapinstall remove @") + device0,
                install, find }
               + checks(device1));

    // A device that passes every probe means no install is attempted.
    answers = healthy;
    answers.insert(QStringLiteral("find"), findAnswer({ device0 }));
    QTest::newRow("working device prevents install") << answers << true << (QStringList { find } + checks(device0));

    // The second device's driver nodes probe fails, so device1 is removed right after it. The
    // result stays true because device0 works.
    answers = healthy;
    answers.insert(QStringLiteral("find"), findAnswer({ device0, device1 }));
    answers.insert(QStringLiteral("drivernodes.2"), QStringLiteral("No driver nodes found for this device.\r\n"));
    answers.insert(QStringLiteral("remove"), QStringLiteral("1 device(s) were removed.\r\n"));
    QTest::newRow("broken device removed beside a working one")
        << answers << true
        << (QStringList { find } + checks(device0)
               + QStringList { QStringLiteral("tapinstall drivernodes @") + device1,
                   QStringLiteral("tapinstall remove @") + device1 });

    // The first status reports disabled, so enable is called and status is asked again, and this
    // time reports running.
    answers = healthy;
    answers.insert(QStringLiteral("find"), findAnswer({ device0 }));
    answers.insert(QStringLiteral("status.1"), disabled);
    answers.insert(QStringLiteral("enable"), QStringLiteral("1 device(s) are enabled.\r\n"));
    QTest::newRow("disabled device enabled and working")
        << answers << true
        << (QStringList { find } + checks(device0)
               + QStringList {
                   QStringLiteral("tapinstall enable @") + device0, QStringLiteral("tapinstall status @") + device0 });

    // Status always reports disabled and enable fails, so the device is removed and reinstalled.
    // find.2 finds nothing, so the result is false.
    answers = healthy;
    answers.insert(QStringLiteral("find.1"), findAnswer({ device0 }));
    answers.insert(QStringLiteral("find.2"), noDevices);
    answers.insert(QStringLiteral("status"), disabled);
    answers.insert(QStringLiteral("enable"), QStringLiteral("No devices were enabled, reboot needed.\r\n"));
    answers.insert(QStringLiteral("remove"), QStringLiteral("1 device(s) were removed.\r\n"));
    QTest::newRow("device that stays disabled replaced")
        << answers << false
        << (QStringList { find } + checks(device0)
               + QStringList { QStringLiteral("tapinstall enable @") + device0,
                   QStringLiteral("tapinstall remove @") + device0, install, find });
}

void TestProvisor::installsTapDriver()
{
    QFETCH(QVariantMap, answers);
    QFETCH(bool, installed);
    QFETCH(QStringList, expectedCalls);
    writeAnswers(answers);

    WindowsUtils::TapWindowsAdapter adapter(
        path(QStringLiteral("bin/tapinstall")), QStringLiteral(TEST_DATA_DIR "/driver"));
    // The info message is awaited only when the row expects an install. QtTest fails a test when
    // an ignored message never arrives.
    if (expectedCalls.contains(QStringLiteral("tapinstall install %1/driver/OemVista.inf tap0901").arg(TEST_DATA_DIR)))
        QTest::ignoreMessage(QtInfoMsg, "TapWindowsAdapter: Start 'TAP-Windows Adapter V9' installation");
    QCOMPARE(adapter.installDriver(), installed);
    QCOMPARE(calls(), expectedCalls);
}

void TestProvisor::runsCommand_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QVariantMap>("answers");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("logLine");

    // Output is simplified line by line and blank lines are dropped. A nonzero exit code still
    // counts as finished. The log shows the arguments comma-joined in parentheses.
    QTest::newRow("output simplified, blank lines dropped")
        << QStringLiteral("systemctl")
        << QVariantMap { { QStringLiteral("status"), QStringLiteral("  first   line \r\n\n \t\r\nsecond\n") },
               { QStringLiteral("status.exit"), QStringLiteral("3") } }
        << true << QStringList { QStringLiteral("first line"), QStringLiteral("second") } << 3
        << QStringLiteral("Provisor: Command 'systemctl (status,x y)' finished with status 'true', exit code: 3");
    // A program that cannot start gives false, no lines and exit code -1. The log shows only its
    // file name.
    QTest::newRow("missing program") << path(QStringLiteral("bin/no-such-tool")) << QVariantMap() << false
                                     << QStringList() << -1
                                     << QStringLiteral("Provisor: Command 'no-such-tool (status,x y)' finished with "
                                                       "status 'false', exit code: -1");
}

void TestProvisor::runsCommand()
{
    QFETCH(QString, program);
    QFETCH(QVariantMap, answers);
    QFETCH(bool, finished);
    QFETCH(QStringList, lines);
    QFETCH(int, exitCode);
    QFETCH(QString, logLine);
    writeAnswers(answers);

    // Seeded with "stale" and 0 so the test proves runCommand replaces both values.
    QStringList output { QStringLiteral("stale") };
    int code = 0;
    QTest::ignoreMessage(QtInfoMsg, logLine.toUtf8());
    QCOMPARE(
        Provisor::runCommand(program, { QStringLiteral("status"), QStringLiteral("x y") }, &output, &code), finished);
    QCOMPARE(output, lines);
    QCOMPARE(code, exitCode);

    // logCommandOutput logs the lines joined with ", " behind two tabs.
    QTest::ignoreMessage(QtInfoMsg, QStringLiteral("Service management: \t\t'%1'").arg(lines.join(", ")).toUtf8());
    Provisor::logCommandOutput(lines, code);
}

// blockedAttempts is the pause after which the blocking file disappears. At most five attempts are
// allowed, with four pauses between them. Freeing the folder at pause 4 lets the fifth attempt
// succeed. At 5 it is never freed in time, so the result is false after 4 pauses.
void TestProvisor::removesDirectory_data()
{
    QTest::addColumn<int>("blockedAttempts");
    QTest::addColumn<int>("pauses");
    QTest::addColumn<bool>("removed");

    QTest::newRow("removable folder") << 0 << 0 << true;
    QTest::newRow("freed after the first pause") << 1 << 1 << true;
    QTest::newRow("freed before the fifth attempt") << 4 << 4 << true;
    QTest::newRow("never freed: five attempts") << 5 << 4 << false;
}

void TestProvisor::removesDirectory()
{
    QFETCH(int, blockedAttempts);
    QFETCH(int, pauses);
    QFETCH(bool, removed);

    // A file in the folder's place outlasts every recursive removal, even for root.
    const QString target = path(QStringLiteral("target"));
    // Clears whatever an earlier row left behind.
    QVERIFY(QDir(target).removeRecursively());
    // The unblocked case uses a nested folder with a file in it, which must go on the first
    // attempt with no pause.
    if (blockedAttempts == 0)
        writeFile(target + QStringLiteral("/logs/app.log"), QStringLiteral("line\n"));
    else
        writeFile(target, QStringLiteral("in the way\n"));

    int paused = 0;
    // The pause callback counts the pauses and deletes the blocking file once the count reaches
    // blockedAttempts. With 0 this never happens, because the count starts at 1.
    const bool result = Provisor::removeDirectory(target, [&] {
        if (++paused == blockedAttempts)
            QFile::remove(target);
    });
    QCOMPARE(result, removed);
    QCOMPARE(paused, pauses);
    // The target must exist exactly when removal failed.
    QCOMPARE(QFileInfo::exists(target), !removed);
    // Removes the blocking file left by the failing row.
    QFile::remove(target);

    // An empty path must fail without ever pausing.
    QVERIFY(!Provisor::removeDirectory(QString(), [] { QFAIL("no attempt on an empty path"); }));
}

// The fake systemctl rejects the disable with exit code 1. It still counts as finished,
// daemon-reload still runs, and both data folders must still be removed.
void TestProvisor::uninstallRemovesDataFoldersWithoutService()
{
    // These folders sit under the redirected shared and user data locations.
    const QString sharedFolder = path(QStringLiteral("shared/Brisvane VPN"));
    const QString userFolder = path(QStringLiteral("userdata/Brisvane VPN"));
    writeFile(sharedFolder + QStringLiteral("/nicbinder.log"), QStringLiteral("line\n"));
    writeFile(userFolder + QStringLiteral("/logs/2024-03-03_14-05-09-app.log"), QStringLiteral("line\n"));
    // The service manager knows no such unit.
    writeAnswers(
        { { QStringLiteral("disable"), QStringLiteral("Unit file brisvane-vpn-service.service does not exist.\n") },
            { QStringLiteral("disable.exit"), QStringLiteral("1") } });

    const QByteArray managementPrefix = "Service management: ";
    QTest::ignoreMessage(QtInfoMsg, managementPrefix + "Uninstall service");
    QTest::ignoreMessage(QtInfoMsg,
        "Provisor: Command 'systemctl (disable,--now,brisvane-vpn-service.service)' finished with status 'true', "
        "exit code: 1");
    QTest::ignoreMessage(QtInfoMsg, managementPrefix + "\t\t'Unit file brisvane-vpn-service.service does not exist.'");
    QTest::ignoreMessage(
        QtInfoMsg, "Provisor: Command 'systemctl (daemon-reload)' finished with status 'true', exit code: 0");
    QTest::ignoreMessage(QtInfoMsg,
        managementPrefix + QStringLiteral("Service log dir: '%1', status: 'true'").arg(sharedFolder).toUtf8());
    QTest::ignoreMessage(QtInfoMsg, managementPrefix + "Done");
    QTest::ignoreMessage(
        QtInfoMsg, managementPrefix + QStringLiteral("Client log dir: '%1', status: 'true'").arg(userFolder).toUtf8());
    Provisor::uninstallService();

    QVERIFY(!QFileInfo::exists(sharedFolder));
    QVERIFY(!QFileInfo::exists(userFolder));
    QCOMPARE(calls(),
        QStringList(
            { QStringLiteral("systemctl disable --now ") + unitName, QStringLiteral("systemctl daemon-reload") }));
}

void TestProvisor::installWritesSystemdUnit()
{
    // Written under BRISVANE_SYSTEMD_UNIT_DIR, which initTestCase set to the temporary units
    // folder.
    const QString unitFile = path(QStringLiteral("units/") + unitName);
    QTest::ignoreMessage(QtInfoMsg, "Service management: Install service");
    // One pattern for each of the two systemctl commands, whose full log text this test does not
    // pin down.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^Provisor: Command 'systemctl")));
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^Provisor: Command 'systemctl")));
    QTest::ignoreMessage(QtInfoMsg, "Service management: Done");
    Provisor::installService();

    // daemon-reload must come before enable, so systemd sees the new unit when it is enabled.
    QCOMPARE(calls(),
        QStringList(
            { QStringLiteral("systemctl daemon-reload"), QStringLiteral("systemctl enable --now ") + unitName }));
    // ExecStart points to keelhaven in the directory of the running program, quoted in the form
    // systemdQuoted produces.
    const QString expected = QStringLiteral("[Unit]\n"
                                            "Description=Brisvane VPN-service\n"
                                            "After=network.target\n"
                                            "\n"
                                            "[Service]\n"
                                            "Type=simple\n"
                                            "ExecStart=\"%1/keelhaven\"\n"
                                            "Restart=on-failure\n"
                                            "User=root\n"
                                            "\n"
                                            "[Install]\n"
                                            "WantedBy=multi-user.target\n")
                                 .arg(QCoreApplication::applicationDirPath());
    QCOMPARE(readFile(unitFile), expected);

    QTest::ignoreMessage(QtInfoMsg, "Service management: Uninstall service");
    // The two commands, both data folders and "Done".
    for (int i = 0; i < 5; ++i)
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^(Provisor|Service management): ")));
    Provisor::uninstallService();
    // Uninstalling must also delete the unit file that install wrote.
    QVERIFY(!QFileInfo::exists(unitFile));
}

void TestProvisor::quotesForSystemd_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("quoted");

    // The output is always wrapped in double quotes. Each % and $ is doubled, a quote or backslash
    // gains a backslash, and a line break becomes \n. For example, /opt/100%n/keelhaven becomes
    // "/opt/100%%n/keelhaven".
    QTest::newRow("blank") << QStringLiteral("/opt/Brisvane VPN/keelhaven")
                           << QStringLiteral("\"/opt/Brisvane VPN/keelhaven\"");
    QTest::newRow("specifier") << QStringLiteral("/opt/100%n/keelhaven") << QStringLiteral("\"/opt/100%%n/keelhaven\"");
    QTest::newRow("variable") << QStringLiteral("/opt/$HOME/keelhaven") << QStringLiteral("\"/opt/$$HOME/keelhaven\"");
    QTest::newRow("quote and backslash") << QStringLiteral("/opt/a\"b\\c") << QStringLiteral("\"/opt/a\\\"b\\\\c\"");
    QTest::newRow("line break") << QStringLiteral("/opt/a\nb") << QStringLiteral("\"/opt/a\\nb\"");
}

void TestProvisor::quotesForSystemd()
{
    QFETCH(QString, word);
    QFETCH(QString, quoted);
    QCOMPARE(Platform::systemdQuoted(word), quoted);
}

void TestProvisor::followsCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expectedLines");
    QTest::addColumn<QStringList>("absentLines");

    const QString install = QStringLiteral("^Service management: Install service$");
    const QString uninstall = QStringLiteral("^Service management: Uninstall service$");
    const QString clientDir = QStringLiteral("^Service management: Client log dir: '.*', status: 'true'$");
    const QString driver = QStringLiteral("^TapWindowsAdapter: Driver status: (true|false)$");

    // With -u and -i together, only the install runs, and the enable command must finish with exit
    // code 0.
    QTest::newRow("install wins over uninstall")
        << QStringList { QStringLiteral("-u"), QStringLiteral("-i") }
        << QStringList { install,
               QStringLiteral("^Provisor: Command 'systemctl \\(enable,--now,brisvane-vpn-service.service\\)' "
                              "finished with status 'true', exit code: 0$"),
               QStringLiteral("^Service management: Done$") }
        << QStringList { uninstall, driver };
    // The driver step runs after the uninstall and its client folder cleanup, whatever the
    // argument order.
    QTest::newRow("driver after uninstall")
        << QStringList { QStringLiteral("--driver-install"), QStringLiteral("--service-uninstall") }
        << QStringList { uninstall, clientDir, driver } << QStringList { install };
    QTest::newRow("driver after install") << QStringList { QStringLiteral("-d"), QStringLiteral("-i") }
                                          << QStringList { install, driver } << QStringList { uninstall };
    QTest::newRow("driver alone") << QStringList { QStringLiteral("-d") } << QStringList { driver }
                                  << QStringList { install, uninstall };
    // An unknown option prints a message, yet the process must still exit with 0, as every row
    // checks.
    QTest::newRow("unknown option") << QStringList { QStringLiteral("--bogus") }
                                    << QStringList { QStringLiteral("^Unknown option 'bogus'.$") }
                                    << QStringList { install, uninstall, driver };
}

void TestProvisor::followsCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expectedLines);
    QFETCH(QStringList, absentLines);

    // The child inherits the PATH and folder variables set in initTestCase, so it also reaches
    // only the fakes.
    QProcess provisor;
    // Merging the channels lets the scan cover lines written to stderr as well.
    provisor.setProcessChannelMode(QProcess::MergedChannels);
    provisor.start(QStringLiteral(PROGRAM_DIR "/provisor"), arguments);
    QVERIFY(provisor.waitForFinished(60000));
    QCOMPARE(provisor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(provisor.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(provisor.readAll()).split(QLatin1Char('\n'));

    // The expected lines appear in this order; the absent ones nowhere.
    int next = 0;
    for (const QString &line : lines) {
        if (next < expectedLines.size() && QRegularExpression(expectedLines.at(next)).match(line).hasMatch())
            ++next;
        for (const QString &absent : absentLines)
            QVERIFY2(!QRegularExpression(absent).match(line).hasMatch(), qPrintable(line));
    }
    // On failure, the whole output is printed to show which expected line was missed.
    QVERIFY2(next == expectedLines.size(), qPrintable(lines.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestProvisor)
#include "tst_provisor.moc"
