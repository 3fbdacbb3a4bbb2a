/*
 * Tests Logger: how rotate prunes old log files by modification time, the fixed tab-separated line
 * written for each Qt message, which messages are dropped or joined, and that a second init keeps
 * the same file. Logger::instance is one shared object. linesHaveFixedFormat creates it with a
 * layout rooted in m_base, and the later tests read that same file through logLines. They
 * therefore rely on QtTest running slots in declared order.
 */
#include "common/Logger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestLogger : public QObject {
    Q_OBJECT

private slots:
    void rotationKeepsNewestLogFiles_data();
    void rotationKeepsNewestLogFiles();
    void linesHaveFixedFormat();
    void blankAndClipboardMessagesAreDropped();
    void multiLineMessageBecomesOneLine();
    void secondInitKeepsTheSameFile();

private:
    QStringList logLines() const;

    QTemporaryDir m_base;
};

namespace {
// Creates an empty file and sets its modification time, the age by which the rotation rows expect
// files to be ranked.
void touch(const QString &path, const QDateTime &time)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}
} // namespace

void TestLogger::rotationKeepsNewestLogFiles_data()
{
    QTest::addColumn<int>("logFiles");
    QTest::addColumn<int>("expectedLogFiles");

    QTest::newRow("below limit") << 8 << 8;
    QTest::newRow("one below limit") << 9 << 9;
    // Once the count reaches the limit the result is nine, one below it; twelve files lose their
    // three oldest.
    QTest::newRow("at limit") << 10 << 9;
    QTest::newRow("twelve: three oldest go") << 12 << 9;
}

void TestLogger::rotationKeepsNewestLogFiles()
{
    QFETCH(int, logFiles);
    QFETCH(int, expectedLogFiles);

    QTemporaryDir dir;
    const QDateTime start = QDateTime::currentDateTime().addDays(-1);
    // Zero-padded names make name order equal age order, which the last-name check relies on; each
    // file is one minute newer than the one before.
    for (int i = 0; i < logFiles; ++i)
        touch(dir.filePath(QStringLiteral("f%1.log").arg(i, 2, 10, QLatin1Char('0'))), start.addSecs(i * 60));
    // These decoys are an hour older than every log file, so removing by age alone would take them
    // first; they must all survive.
    touch(dir.filePath(QStringLiteral("notes.txt")), start.addSecs(-3600));
    touch(dir.filePath(QStringLiteral("archive.old.log")), start.addSecs(-3600));
    QDir(dir.path()).mkdir(QStringLiteral("sub.log"));

    Logger::rotate(dir.path(), QStringLiteral("log"), Logger::maxLogFiles);

    const QStringList logs = QDir(dir.path()).entryList({ QStringLiteral("f*.log") }, QDir::Files, QDir::Name);
    QCOMPARE(logs.size(), expectedLogFiles);
    // The newest ones stay.
    QCOMPARE(logs.last(), QStringLiteral("f%1.log").arg(logFiles - 1, 2, 10, QLatin1Char('0')));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("notes.txt"))));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("archive.old.log"))));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("sub.log"))).isDir());
}

QStringList TestLogger::logLines() const
{
    QFile file(Logger::instance()->logFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Returns an empty list if the file cannot be opened. Empty parts are dropped so that a
    // trailing newline is not counted as a line.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestLogger::linesHaveFixedFormat()
{
    Logger::Layout layout = Logger::clientLayout();
    // Only the base folder changes; the log goes into its logs subfolder, as currentFolderPath
    // confirms.
    layout.baseFolder = m_base.path();
    Logger *logger = Logger::instance(layout);

    // The file name is a date and time in the form yyyy-MM-dd_hh-mm-ss followed by -app.log.
    QVERIFY(QFileInfo(logger->logFilePath())
                .fileName()
                .contains(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d-app\\.log$"))));
    QCOMPARE(logger->currentFolderPath(), QDir(m_base.filePath(QStringLiteral("logs"))).absolutePath());

    qInfo().noquote().nospace() << "Tester: hello";
    qWarning().noquote().nospace() << "Tester: careful";
    // logSection upper-cases the title and frames it with ten = signs on each side.
    Logger::logSection(QStringLiteral("Tester"), QStringLiteral("kill switch"));
    logger->qmlLog(QStringLiteral("Qml"), QStringLiteral("clicked"));

    const QStringList lines = logLines();
    QCOMPARE(lines.size(), 4);
    // Each line holds a date, a time, a tab, the message type name, a tab and the text.
    const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\t(\\w+)\\t(.*)$"));
    const QStringList expected = { QStringLiteral("info\tTester: hello"), QStringLiteral("warning\tTester: careful"),
        QStringLiteral("info\tTester: ========== KILL SWITCH =========="), QStringLiteral("info\tQml: clicked") };
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = pattern.match(lines.at(i));
        QVERIFY2(match.hasMatch(), qPrintable(lines.at(i)));
        QCOMPARE(match.captured(1) + QLatin1Char('\t') + match.captured(2), expected.at(i));
    }
}

void TestLogger::blankAndClipboardMessagesAreDropped()
{
    const int before = logLines().size();
    // Whitespace-only text, empty text and the Xcb clipboard retry warning produce no line at all.
    qInfo() << "   \n\t ";
    qInfo() << "";
    qWarning() << "QXcbClipboard: Retrying to obtain clipboard.";
    QCOMPARE(logLines().size(), before);
}

void TestLogger::multiLineMessageBecomesOneLine()
{
    qInfo().noquote() << "Tester: first\nsecond\r\n   third";
    // Line breaks, CR LF included, and the blanks after them collapse into single spaces.
    QVERIFY(logLines().constLast().endsWith(QStringLiteral("\tTester: first second third")));
}

void TestLogger::secondInitKeepsTheSameFile()
{
    const QString path = Logger::instance()->logFilePath();
    // init on a logger that is already set up must not open a new file, so the logs folder still
    // holds exactly one file.
    QVERIFY(Logger::instance()->init());
    QCOMPARE(Logger::instance()->logFilePath(), path);
    QCOMPARE(QDir(m_base.filePath(QStringLiteral("logs"))).entryList(QDir::Files).size(), 1);
}

QTEST_GUILESS_MAIN(TestLogger)
#include "tst_logger.moc"
