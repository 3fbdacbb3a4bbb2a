/*
 * Writes all Qt log messages of the process to one file per run. instance builds the single Logger
 * on first call, and every call runs init, which returns early once it has succeeded. init creates
 * the folder, prunes old files, sets the line pattern, opens the file and only then installs
 * messageHandler, which formats each message and appends it through writeLine. Only the first
 * call's layout is used; later layouts are ignored.
 */
#include "common/Logger.h"

#include "common/Log.h"
#include "common/Utils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

namespace {
const QString timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
const QString fileTimeFormat = QStringLiteral("yyyy-MM-dd_hh-mm-ss");
const QString suffix = QStringLiteral("log");

QMutex &lineLock()
{
    static QMutex mutex;
    return mutex;
}
} // namespace

Logger::Layout Logger::clientLayout()
{
    // The app data folder's logs subfolder, one file per start named by its start time.
    return { QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), QStringLiteral("logs"),
        QStringLiteral("%1-app.%2").arg(QDateTime::currentDateTime().toString(fileTimeFormat), suffix) };
}

Logger::Layout Logger::toolLayout()
{
    const QString baseName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return { Utils::logDataPath(), QStringLiteral("./"), QStringLiteral("%1.%2").arg(baseName, suffix) };
}

Logger *Logger::instance(const Layout &layout)
{
    static Logger logger(layout);
    // Retries after a failed init; once initialized it is a no-op.
    logger.init();
    return &logger;
}

Logger::Logger(const Layout &layout)
    : m_layout(layout)
{
    setObjectName(QStringLiteral("Logger"));
}

bool Logger::init()
{
    if (m_initialized)
        return true;

    const QString base = m_layout.baseFolder;
    QDir dir(base);
    if (!dir.exists(m_layout.folderName) && !dir.mkpath(m_layout.folderName)) {
        Log::warning(this) << "Log folder does not exists or cannot be created: " << base << ", "
                           << m_layout.folderName;
        return false;
    }
    if (!dir.cd(m_layout.folderName)) {
        Log::warning(this) << "Cannot change path to log folder: " << base << ", " << m_layout.folderName;
        return false;
    }

    // Runs before the new file is opened, so the new file is never counted.
    rotate(dir.absolutePath(), suffix, maxLogFiles);

    // Each line reads time, tab, message type, tab, message.
    qSetMessagePattern(QStringLiteral("%{time %1}\t%{type}%2%{message}").arg(timeFormat, QStringLiteral("\t")));

    m_file.setFileName(dir.absoluteFilePath(m_layout.fileName));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;

    // Set before the handler is installed so messages logged from here on go to the open file.
    m_initialized = true;
    qInstallMessageHandler(messageHandler);
    m_folderPath = dir.absolutePath();
    return true;
}

void Logger::rotate(const QString &folderPath, const QString &fileSuffix, int keep)
{
    const QFileInfoList files
        = QDir(folderPath).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Time);
    int kept = 0;
    // Files come newest first and only those whose complete suffix is "log" count; with keep 5 the
    // four newest stay and the fifth onward are removed.
    for (const QFileInfo &file : files) {
        if (file.completeSuffix() != fileSuffix)
            continue;
        if (++kept >= keep)
            QFile::remove(file.absoluteFilePath());
    }
}

QString Logger::logFilePath() const
{
    // Rebuilt from the layout each call rather than taken from the open file.
    QDir dir(m_layout.baseFolder);
    if (!dir.cd(m_layout.folderName)) {
        Log::warning(this) << "Log folder doesn't exist or cannot be accessed: " << m_layout.baseFolder;
        return {};
    }
    return dir.absoluteFilePath(m_layout.fileName);
}

void Logger::openLogFolder() const
{
    // m_folderPath is empty until init succeeds.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(m_folderPath)))
        Log::warning(this) << "Can't open openUrl" << m_folderPath;
}

void Logger::qmlLog(const QString &objectName, const QString &message) const
{
    Log::info(objectName) << message;
}

void Logger::logSection(const QString &objectName, const QString &title)
{
    Log::info(objectName) << QStringLiteral("========== %1 ==========").arg(title.toUpper());
}

void Logger::writeLine(const QString &line)
{
    // One mutex for the process serializes lines written from any thread.
    QMutexLocker locker(&lineLock());
    QTextStream stream(&m_file);
    stream << line << '\n';
    // Flushing each line keeps the file complete up to the last message if the process dies.
    stream.flush();
}

void Logger::messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // simplified folds newlines and runs of spaces into single spaces, so each message takes one
    // line; empty messages and clipboard retry noise are dropped.
    const QString simplified = message.simplified();
    if (simplified.isEmpty() || message.contains(QLatin1String("Retrying to obtain clipboard.")))
        return;
    // The logger already exists once this handler is installed, so no layout is needed;
    // qFormatLogMessage applies the pattern set in init.
    instance()->writeLine(qFormatLogMessage(type, context, simplified));
}
