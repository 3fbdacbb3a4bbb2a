/*
 * Tests the keelhaven service end to end: first its quoted-argument splitter directly, then a
 * running copy of the service over a loopback WebSocket. initTestCase writes small shell helpers
 * into a temporary directory, copies the service binary beside them and starts it with port 0,
 * reading the chosen port from its standard error. Each test opens its own client, sends "start:"
 * or "stop:" text frames and checks the status lines that come back, parsed with
 * ServiceStatusLine. The service started in initTestCase is shared by the tests and stopped only
 * in cleanupTestCase; refusesUnknownPeer starts a second one without the peer allowance.
 */
#include "HelperCommand.h"

#include "service/ServiceStatusLine.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QtTest>

namespace {
// The built service binary; startService copies it rather than running it in place, so the copy
// sits in the same directory as the helper scripts.
const QString keelhavenPath = QStringLiteral(PROGRAM_DIR "/keelhaven");
} // namespace

class TestKeelhaven : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void quotedTokens_data();
    void quotedTokens();
    void runsHelperAndReportsExitCode();
    void refusesUnknownProgram_data();
    void refusesUnknownProgram();
    void helperThatCannotStartIsReported();
    void stopAndKillEndTheHelper_data();
    void stopAndKillEndTheHelper();
    void survivesGarbageAndAbruptDisconnects();
    void refusesUnknownPeer();

private:
    // Returns false when the copy fails, or when ten seconds pass without new standard-error
    // output before the listening line appears; port is set only on success.
    bool startService(QProcess &service, const QStringList &arguments, quint16 &port);
    void writeProgram(const QString &relativePath, const QString &body, bool executable = true);
    QWebSocket *connectClient(quint16 port);
    QString waitForLine(QWebSocket *client, QStringList &lines);

    // Holds the helper scripts, the copied service and the "args" file the killswitch script
    // writes; it is removed with the test object.
    QTemporaryDir m_programDir;
    // The service shared by every test except refusesUnknownPeer, which runs its own.
    QProcess m_service;
    // Port the shared service reported; stays 0 if startup failed.
    quint16 m_port = 0;
};

bool TestKeelhaven::startService(QProcess &service, const QStringList &arguments, quint16 &port)
{
    // Reusing an existing copy lets refusesUnknownPeer start a second service from the same file.
    const QString copy = m_programDir.filePath(QStringLiteral("keelhaven"));
    if (!QFileInfo::exists(copy) && !QFile::copy(keelhavenPath, copy))
        return false;
    // Port 0 lets the service pick a free port; the chosen one is read back from its log below.
    service.start(
        m_programDir.filePath(QStringLiteral("keelhaven")), QStringList { QStringLiteral("--port"), "0" } + arguments);
    service.setReadChannel(QProcess::StandardError);
    static const QRegularExpression listening(QStringLiteral("Listening on 127\\.0\\.0\\.1:(\\d+)"));
    QByteArray log;
    while (service.waitForReadyRead(10000)) {
        log += service.readAllStandardError();
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(log));
        if (match.hasMatch()) {
            port = static_cast<quint16>(match.captured(1).toUInt());
            return true;
        }
    }
    return false;
}

void TestKeelhaven::writeProgram(const QString &relativePath, const QString &body, bool executable)
{
    const QString path = m_programDir.filePath(relativePath);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Each helper is a sh script made of the shebang, the body and a trailing newline.
    file.write("#!/bin/sh\n" + body.toUtf8() + '\n');
    file.close();
    // Owner-only permissions; with executable false the file exists but cannot be run, which
    // helperThatCannotStartIsReported relies on.
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    QVERIFY(file.setPermissions(permissions));
}

void TestKeelhaven::initTestCase()
{
    QVERIFY(m_programDir.isValid());
    // Standard error is kept apart so startService reads only the service log.
    m_service.setProcessChannelMode(QProcess::SeparateChannels);
    // The script prints each argument on its own line into "args" beside itself and exits with 3,
    // so tests can check both argument passing and the reported exit code.
    writeProgram(
        QStringLiteral("killswitch"), QStringLiteral("printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"; exit 3"));
    // Still running long after start, so stopAndKillEndTheHelper can end it.
    writeProgram(QStringLiteral("wireguard/bin/wgtender"), QStringLiteral("exec sleep 60"));
    // Written without the execute bit.
    writeProgram(QStringLiteral("dns"), QStringLiteral("exit 0"), false);
    // Executable, but under a name the service is expected to refuse.
    writeProgram(QStringLiteral("other"), QStringLiteral("exit 0"));
    // Permits this test binary as a peer; refusesUnknownPeer shows that a service started without
    // it drops the connection.
    QVERIFY(
        startService(m_service, { QStringLiteral("--allow-peer"), QCoreApplication::applicationFilePath() }, m_port));
}

void TestKeelhaven::cleanupTestCase()
{
    m_service.terminate();
    QVERIFY(m_service.waitForFinished(10000));
}

QWebSocket *TestKeelhaven::connectClient(quint16 port)
{
    // Parented to the test object; each test deletes its client when done.
    auto *client = new QWebSocket(QString(), QWebSocketProtocol::Version13, this);
    QSignalSpy connected(client, &QWebSocket::connected);
    client->open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
    // On failure the client is still returned, so the test's following wait for a reply is what
    // fails.
    if (!connected.wait(10000))
        qWarning("Connection to keelhaven failed");
    return client;
}

void TestKeelhaven::quotedTokens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("tokens");

    // Tokens are wrapped in double quotes and separated by one blank; a quote inside a token is
    // kept as text, as the later rows show.
    QTest::newRow("one token") << "\"/a/b\"" << true << QStringList { "/a/b" };
    QTest::newRow("blanks inside") << "\"/a b/c\" \"x y\"" << true << QStringList { "/a b/c", "x y" };
    QTest::newRow("empty argument last") << "\"/p\" \"enable\" \"\"" << true << QStringList { "/p", "enable", "" };
    QTest::newRow("empty argument between") << "\"/p\" \"\" \"x\"" << true << QStringList { "/p", "", "x" };
    QTest::newRow("quote inside token") << "\"/p\" \"say \"hi\"\"" << true << QStringList { "/p", "say \"hi\"" };
    QTest::newRow("unquoted") << "/p x" << false << QStringList();
    QTest::newRow("unterminated") << "\"/p" << false << QStringList();
    QTest::newRow("lone quote") << "\"" << false << QStringList();
    QTest::newRow("empty") << "" << false << QStringList();
    // With two blanks the text lacks the quote, blank, quote separator, so "/p\"  \"x" stays one
    // token.
    QTest::newRow("two blanks make one token") << "\"/p\"  \"x\"" << true << QStringList { "/p\"  \"x" };
}

void TestKeelhaven::quotedTokens()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QStringList, tokens);

    QStringList parsed;
    // Tokens are compared only for valid rows; what splitQuoted leaves in parsed on failure is not
    // checked.
    QCOMPARE(HelperCommand::splitQuoted(text, parsed), valid);
    if (valid)
        QCOMPARE(parsed, tokens);
}

// Frames are queued by a lambda each test connects before sending; this waits up to ten seconds
// only when nothing is queued, and returns an empty string on timeout.
QString TestKeelhaven::waitForLine(QWebSocket *client, QStringList &lines)
{
    if (lines.isEmpty()) {
        // The spy is connected after the test's lambda, so once wait() returns the frame is
        // already in lines.
        QSignalSpy received(client, &QWebSocket::textMessageReceived);
        if (!received.wait(10000))
            return {};
    }
    return lines.takeFirst();
}

void TestKeelhaven::runsHelperAndReportsExitCode()
{
    QWebSocket *client = connectClient(m_port);
    QStringList lines;
    connect(client, &QWebSocket::textMessageReceived, this, [&](const QString &frame) { lines << frame; });
    client->sendTextMessage(QStringLiteral("init: connection"));
    // Arguments are the helper path, "--on", one with a blank and an empty one; the args check at
    // the end shows all three reach the script unchanged.
    client->sendTextMessage(
        QStringLiteral("start: \"%1\" \"--on\" \"a b\" \"\"").arg(m_programDir.filePath("killswitch")));

    const QString started = waitForLine(client, lines);
    // Status lines end in a newline, which is chopped off before parsing.
    QVERIFY2(started.endsWith(QLatin1Char('\n')), qPrintable(started));
    const ServiceStatusLine startedStatus = ServiceStatusLine::parse(started.chopped(1));
    QCOMPARE(startedStatus.kind, ServiceStatusLine::Kind::Started);
    // The started line has code 0 and the program's base name; the finished line carries the
    // script's exit status 3.
    QCOMPARE(startedStatus.code, 0u);
    QCOMPARE(startedStatus.processName, QStringLiteral("killswitch"));

    const QString finished = waitForLine(client, lines);
    const ServiceStatusLine finishedStatus = ServiceStatusLine::parse(finished.chopped(1));
    QCOMPARE(finishedStatus.kind, ServiceStatusLine::Kind::Finished);
    QCOMPARE(finishedStatus.code, 3u);
    QCOMPARE(finishedStatus.processName, QStringLiteral("killswitch"));

    QFile args(m_programDir.filePath("args"));
    QVERIFY(args.open(QIODevice::ReadOnly));
    // printf wrote one line per argument, so the empty last argument shows as the final empty
    // line.
    QCOMPARE(args.readAll(), QByteArray("--on\na b\n\n"));
    delete client;
}

void TestKeelhaven::refusesUnknownProgram_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("name");

    // Each row is a program the service must not run: one outside the program directory, an
    // unknown name inside it, a helper name in another directory, a helper that does not exist,
    // and the service binary itself.
    QTest::newRow("system program") << "/bin/sh"
                                    << "sh";
    QTest::newRow("other file of the program directory") << m_programDir.filePath("other") << "other";
    QTest::newRow("helper name elsewhere") << "/tmp/nonexistent/killswitch"
                                           << "killswitch";
    QTest::newRow("helper missing") << m_programDir.filePath("openvpn/bin/openvpn") << "openvpn";
    QTest::newRow("service itself") << m_programDir.filePath("keelhaven") << "keelhaven";
}

void TestKeelhaven::refusesUnknownProgram()
{
    QFETCH(QString, program);
    QFETCH(QString, name);

    QWebSocket *client = connectClient(m_port);
    QStringList lines;
    connect(client, &QWebSocket::textMessageReceived, this, [&](const QString &frame) { lines << frame; });
    client->sendTextMessage(QStringLiteral("start: \"%1\" \"-c\" \"exit 0\"").arg(program));
    // A refusal comes back as a started line with pid 0, code 2 and the base name.
    QCOMPARE(waitForLine(client, lines), QStringLiteral("started:0,2,%1\n").arg(name));
    delete client;
}

void TestKeelhaven::helperThatCannotStartIsReported()
{
    QWebSocket *client = connectClient(m_port);
    QStringList lines;
    connect(client, &QWebSocket::textMessageReceived, this, [&](const QString &frame) { lines << frame; });
    client->sendTextMessage(QStringLiteral("start: \"%1\"").arg(m_programDir.filePath("dns")));
    // A helper that exists but cannot be executed is reported with code 1 instead of 2.
    QCOMPARE(waitForLine(client, lines), QStringLiteral("started:0,1,dns\n"));
    delete client;
}

void TestKeelhaven::stopAndKillEndTheHelper_data()
{
    QTest::addColumn<QString>("command");

    // Two ways to end a running helper: a stop command naming it in angle brackets, or a start
    // command carrying "kill" and the name.
    QTest::newRow("stop") << "stop: <wgtender>";
    QTest::newRow("kill") << "start: <kill wgtender>";
}

void TestKeelhaven::stopAndKillEndTheHelper()
{
    QFETCH(QString, command);

    QWebSocket *client = connectClient(m_port);
    QStringList lines;
    connect(client, &QWebSocket::textMessageReceived, this, [&](const QString &frame) { lines << frame; });
    client->sendTextMessage(QStringLiteral("start: \"%1\"").arg(m_programDir.filePath("wireguard/bin/wgtender")));
    // wgtender must be running before the command, so the finished line below comes from ending
    // it.
    QCOMPARE(ServiceStatusLine::parse(waitForLine(client, lines)).kind, ServiceStatusLine::Kind::Started);

    client->sendTextMessage(command);
    const ServiceStatusLine finished = ServiceStatusLine::parse(waitForLine(client, lines).chopped(1));
    QCOMPARE(finished.kind, ServiceStatusLine::Kind::Finished);
    QCOMPARE(finished.processName, QStringLiteral("wgtender"));
    delete client;
}

void TestKeelhaven::survivesGarbageAndAbruptDisconnects()
{
    QWebSocket *rude = connectClient(m_port);
    // Malformed frames: empty, truncated or unterminated commands, empty or unknown names in angle
    // brackets, a 70000-character run of quotes, control characters and a status line sent back to
    // the service.
    for (const QString &frame : { QString(), QStringLiteral("start: "), QStringLiteral("start: \"unterminated"),
             QStringLiteral("stop: <>"), QStringLiteral("start: <kill >"), QStringLiteral("stop: <nothing-running>"),
             QString(70000, QLatin1Char('"')), QStringLiteral("\x01\x02 start"),
             QStringLiteral("finished:0,0,openvpn") })
        rude->sendTextMessage(frame);
    // A binary frame, then abort closes the socket without a close handshake.
    rude->sendBinaryMessage(QByteArray("\x00\xff", 2));
    rude->flush();
    rude->abort();
    delete rude;

    // A fresh client must still be served normally after all of that.
    QWebSocket *client = connectClient(m_port);
    QStringList lines;
    connect(client, &QWebSocket::textMessageReceived, this, [&](const QString &frame) { lines << frame; });
    client->sendTextMessage(QStringLiteral("start: \"%1\"").arg(m_programDir.filePath("killswitch")));
    QCOMPARE(ServiceStatusLine::parse(waitForLine(client, lines)).kind, ServiceStatusLine::Kind::Started);
    QCOMPARE(ServiceStatusLine::parse(waitForLine(client, lines).chopped(1)).code, 3u);
    // The service process must not have exited.
    QCOMPARE(m_service.state(), QProcess::Running);
    delete client;
}

void TestKeelhaven::refusesUnknownPeer()
{
    // Removing args first lets the last check show that killswitch never ran.
    QFile::remove(m_programDir.filePath("args"));
    QProcess strict;
    quint16 port = 0;
    // No --allow-peer, so this test binary is not a permitted peer.
    QVERIFY(startService(strict, {}, port));
    auto *client = new QWebSocket(QString(), QWebSocketProtocol::Version13, this);
    QSignalSpy disconnected(client, &QWebSocket::disconnected);
    QStringList lines;
    connect(client, &QWebSocket::textMessageReceived, this, [&](const QString &frame) { lines << frame; });
    // The start command goes out as soon as the socket connects, before the service can drop it.
    connect(client, &QWebSocket::connected, this,
        [&] { client->sendTextMessage(QStringLiteral("start: \"%1\"").arg(m_programDir.filePath("killswitch"))); });
    client->open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
    // The service closes the connection; no reply line arrives and the helper does not run.
    QVERIFY(disconnected.wait(10000));
    QVERIFY(lines.isEmpty());
    QVERIFY(!QFileInfo::exists(m_programDir.filePath("args")));
    strict.terminate();
    QVERIFY(strict.waitForFinished(10000));
    // The service is stopped first so its whole log can be read.
    QVERIFY(QString::fromUtf8(strict.readAllStandardError()).contains(QStringLiteral("is not permitted")));
    delete client;
}

QTEST_GUILESS_MAIN(TestKeelhaven)
#include "tst_keelhaven.moc"
