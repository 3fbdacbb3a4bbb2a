/*
 * Checks for and launches updates through the maintenance tool found beside the executable.
 * checkForUpdates starts the tool with --checkupdates as a child process and arms a timeout. A
 * normal exit sends the merged output through parseNewVersion and emits newVersionIsAvailable,
 * with an empty string when nothing newer exists. startUpdater starts the tool detached in
 * --updater mode, and installedVersion reads the first Version element of components.xml and
 * caches it.
 */
#include "update/Update.h"

#include "common/Log.h"
#include "common/Utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QXmlStreamReader>

namespace {
const QString maintenanceToolName = QStringLiteral("maintenancetool");
// 20000 ms, so 20 seconds after start the tool is killed. A killed process ends with a crash exit,
// so the finished handler skips parsing and no signal is emitted for that check.
const int checkTimeoutMs = 20000;
} // namespace

Update::Update(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("Update"));
}

QString Update::maintenanceToolPath()
{
    return QDir::toNativeSeparators(QStringLiteral("%1/%2").arg(
        QCoreApplication::applicationDirPath(), Utils::executableName(maintenanceToolName, false)));
}

void Update::checkForUpdates()
{
    if (!QFile::exists(maintenanceToolPath())) {
        Log::warning(this)
            << QStringLiteral("Disabled, '%1' does not exists").arg(Utils::executableName(maintenanceToolName, false));
        return;
    }
    // A fresh QProcess every call, parented to this object, so it is deleted with it; m_process
    // then points at the newest one.
    m_process = new QProcess(this);
    // Merged channels let readAll() see stderr as well as stdout when the output is parsed.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
        [this](int, QProcess::ExitStatus status) {
            // Only a normal exit is parsed; a crash or the timeout kill emits nothing.
            if (status == QProcess::NormalExit)
                checkForUpdatesProcessFinished();
        });
    m_process->start(maintenanceToolPath(), { QStringLiteral("--checkupdates") });
    // The timer is tied to the process as its context object, so it does nothing if that process
    // has already been destroyed.
    QTimer::singleShot(checkTimeoutMs, m_process, &QProcess::kill);
}

void Update::checkForUpdatesProcessFinished()
{
    const QString version = parseNewVersion(QString::fromUtf8(m_process->readAll()));
    if (version.isEmpty())
        Log::info(this) << "There are currently no updates available";
    else
        Log::info(this) << "Finished,  new version is available: " << version;
    emit newVersionIsAvailable(version);
}

QString Update::parseNewVersion(const QString &output)
{
    // The tool's explicit no-update message ends the search before the regular expression runs.
    if (output.contains(QLatin1String("There are currently no updates available")))
        return {};
    // The first version attribute of digits, commas and dots wins. For version="1.2.3", the match
    // is version="1.2.3"; removing version= leaves "1.2.3" with quotes, and removing the quotes
    // gives 1.2.3.
    static const QRegularExpression attribute(QStringLiteral("version=\"[\\d,\\.]+\""));
    const QRegularExpressionMatch match = attribute.match(output);
    if (!match.hasMatch())
        return {};
    return match.captured().remove(QStringLiteral("version=")).remove(QLatin1Char('"'));
}

void Update::startUpdater()
{
    // Stays 0 when the start fails, and is logged that way.
    qint64 pid = 0;
    const bool started
        = QProcess::startDetached(maintenanceToolPath(), { QStringLiteral("--updater") }, QString(), &pid);
    Log::info(this) << "Maintenance tool started in update mode: " << Utils::boolToString(started) << ", pid: " << pid;
}

QString Update::installedVersion()
{
    // Only a non-empty result is cached, so a missing file or a missing Version element is tried
    // again on the next call.
    static QString cached;
    if (!cached.isEmpty())
        return cached;
    QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/components.xml"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        reader.readNext();
        // The first Version start element anywhere in the document is taken, at whatever depth.
        if (reader.isStartElement() && reader.name() == QLatin1String("Version")) {
            cached = reader.readElementText();
            return cached;
        }
    }
    // Reaching the end without a Version element and without an XML error returns empty without
    // logging.
    if (reader.hasError())
        qDebug().noquote().nospace() << "Update: Cannot parse XML: " << reader.errorString();
    return {};
}
