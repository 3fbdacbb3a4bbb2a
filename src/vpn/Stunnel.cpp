/*
 * Runs stunnel with a configuration written from a resource template, watches its merged output
 * for the success line, and stops it on request or on destruction. start always stops a running
 * instance first, writes the configuration into the program data folder and launches the
 * executable from the application's stunnel/bin folder. started(true) follows once the process
 * reports a successful configuration, and at that point the configuration file is deleted.
 */
#include "vpn/Stunnel.h"

#include "common/Log.h"
#include "common/Utils.h"
#include "platform/StunnelOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Upper bound that stop waits for the process to exit after closing it.
const int stopTimeoutMs = 30000;
}

Stunnel::Stunnel(QObject *parent)
    : QObject(parent)
    , m_process(new QProcess(this))
{
    setObjectName(QStringLiteral("Stunnel"));
    // Merged channels let text stunnel writes on its error channel reach onReadyRead too, so the
    // success line is found on either channel.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_process, &QProcess::readyRead, this, &Stunnel::onReadyRead);
    connect(m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, &Stunnel::onFinished);
}

Stunnel::~Stunnel()
{
    // A running process is closed and waited on, up to the stop time-out, before the object goes
    // away.
    stop();
}

QString Stunnel::stunnelProgramPath()
{
    return QDir::toNativeSeparators(
        QStringLiteral("%1/stunnel/bin/%2")
            .arg(QCoreApplication::applicationDirPath(), Utils::executableName(QStringLiteral("stunnel"), false)));
}

QString Stunnel::stunnelConfigPath()
{
    return QDir::toNativeSeparators(Utils::programDataPath() + QStringLiteral("/stunnel.conf"));
}

bool Stunnel::start(const QString &host)
{
    // Any running instance is replaced first, so m_process never drives two runs.
    stop();
    // A failed write returns false without launching anything, and no started signal follows.
    if (!writeConfig(host))
        return false;
    // The configuration path is the only argument. true means the launch was requested; whether
    // stunnel came up is reported later through started.
    m_process->start(stunnelProgramPath(), { stunnelConfigPath() }, QIODevice::ReadWrite);
    Log::info(this)
        << QStringLiteral("Process started with args: '%1', '%2'").arg(stunnelProgramPath(), stunnelConfigPath());
    return true;
}

bool Stunnel::writeConfig(const QString &host)
{
    QFile templateFile(QStringLiteral(":/resources/config/%1").arg(QStringLiteral("stunnel.conf")));
    if (!templateFile.open(QIODevice::ReadOnly)) {
        Log::warning(this) << "Can't open stunnel resource file!";
        return false;
    }
    // Every occurrence of both markers is replaced, and the host goes in exactly as given.
    const QString text = QString::fromUtf8(templateFile.readAll())
                             .replace(QLatin1String("<HOSTNAME>"), host)
                             .replace(QLatin1String("<ADVANCED_OPTIONS>"), Platform::stunnelAdvancedOptions());

    const QString path = stunnelConfigPath();
    // Any old file is removed before the new one is written with truncation.
    QFile::remove(path);
    QFile config(path);
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        Log::warning(this) << "Can't open stunnel file for writing!";
        return false;
    }
    config.write(text.toUtf8());
    config.close();
    // Success is judged by a non-empty file on disk, so a failed or empty write also returns
    // false.
    return QFileInfo(path).size() > 0;
}

void Stunnel::onReadyRead()
{
    const QString chunk = QString::fromUtf8(m_process->readAll());
    // Only the chunk read now is searched; nothing is kept between reads.
    if (!chunk.contains(QLatin1String("Configuration successful")))
        return;
    Log::info(this) << "Configuration successful";
    // The server address should not stay on disk once stunnel has read it.
    QFile::remove(stunnelConfigPath());
    // Only success is signalled from this class.
    emit started(true);
}

void Stunnel::onFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    Log::info(this) << QStringLiteral("Process finished with exit code '%1' and status '%2'")
                           .arg(exitCode)
                           .arg(static_cast<int>(exitStatus));
}

void Stunnel::stop()
{
    if (m_process->state() == QProcess::NotRunning)
        return;
    Log::info(this) << "Stop process";
    // QProcess::close kills the process; the wait then blocks for up to 30 s until it has
    // finished.
    m_process->close();
    m_process->waitForFinished(stopTimeoutMs);
}
