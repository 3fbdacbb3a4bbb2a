/*
 * Exercises the child process wrapper in two ways. The static executeAndRead runs a program to its
 * end and returns its standard output split at line feeds. A ChildProcess instance reports through
 * processFinished whether the program ended cleanly. Every script runs through /bin/sh -c, so each
 * case controls its output and exit code exactly.
 */
#include "service/ChildProcess.h"

#include <QSignalSpy>
#include <QtTest>

class TestChildProcess : public QObject {
    Q_OBJECT

private slots:
    void executeAndReadSplitsAtLineFeeds_data();
    void executeAndReadSplitsAtLineFeeds();
    void outcomeBecomesSuccessFlag_data();
    void outcomeBecomesSuccessFlag();
    void programThatCannotStartIsOnlyLogged();
};

void TestChildProcess::executeAndReadSplitsAtLineFeeds_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("readOutput");
    QTest::addColumn<QStringList>("lines");

    // Output is split at line feeds only. Carriage returns stay in the parts, and output that ends
    // in a line feed leaves an empty last part, so two CRLF lines give three entries.
    QTest::newRow("carriage returns kept, empty last part")
        << "printf 'first\\r\\nsecond\\r\\n'" << true
        << QStringList { QStringLiteral("first\r"), QStringLiteral("second\r"), QString() };
    // Without a final line feed, the last line is still a part and no empty part follows.
    QTest::newRow("no final line feed") << "printf 'one\\ntwo'" << true
                                        << QStringList { QStringLiteral("one"), QStringLiteral("two") };
    // Output is decoded as UTF-8, so the octal bytes printf writes equal the same bytes built
    // through fromUtf8.
    QTest::newRow("utf-8") << "printf '\\303\\251t\\303\\251\\n'" << true
                           << QStringList { QString::fromUtf8("\xc3\xa9t\xc3\xa9"), QString() };
    // An empty standard output still yields one empty part, not an empty list.
    QTest::newRow("standard error not read") << "echo oops >&2" << true << QStringList { QString() };
    // With readOutput false, the result is an empty list whatever the program prints.
    QTest::newRow("output not wanted") << "echo hello" << false << QStringList();
}

void TestChildProcess::executeAndReadSplitsAtLineFeeds()
{
    QFETCH(QString, script);
    QFETCH(bool, readOutput);
    QFETCH(QStringList, lines);

    QCOMPARE(
        ChildProcess::executeAndRead(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), script }, readOutput), lines);
}

void TestChildProcess::outcomeBecomesSuccessFlag_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("success");

    QTest::newRow("exit 0") << "exit 0" << true;
    QTest::newRow("exit 1") << "exit 1" << false;
    QTest::newRow("killed") << "kill -9 $$" << false;
}

void TestChildProcess::outcomeBecomesSuccessFlag()
{
    QFETCH(QString, script);
    QFETCH(bool, success);

    ChildProcess child;
    QSignalSpy finished(&child, &ChildProcess::processFinished);
    // $$ is the shell's own process id, so the shell dies by a signal. Only that crash is logged
    // as a warning, and the flag is false just as for exit 1.
    if (!success && script.startsWith(QLatin1String("kill")))
        QTest::ignoreMessage(QtWarningMsg, "ChildProcess: Error occured: crashed");
    child.process().start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), script }, QIODevice::ReadWrite);
    QVERIFY(finished.wait());
    QCOMPARE(finished.first().at(0).toBool(), success);
}

void TestChildProcess::programThatCannotStartIsOnlyLogged()
{
    ChildProcess child;
    QSignalSpy finished(&child, &ChildProcess::processFinished);
    // A program that cannot start never finishes, so the test waits on QProcess's error signal
    // instead of processFinished.
    QSignalSpy errors(&child.process(), &QProcess::errorOccurred);
    QTest::ignoreMessage(QtWarningMsg, "ChildProcess: Error occured: failed to start");
    child.process().start(QStringLiteral("/nonexistent/program"), QStringList());
    QVERIFY(errors.wait());
    QCOMPARE(finished.count(), 0);
    // executeAndRead gives the same single empty part as it does for a program that prints
    // nothing.
    QCOMPARE(ChildProcess::executeAndRead(QStringLiteral("/nonexistent/program"), {}, true), QStringList { QString() });
}

QTEST_GUILESS_MAIN(TestChildProcess)
#include "tst_childprocess.moc"
