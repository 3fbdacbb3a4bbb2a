/*
 * Shared behaviour of the tunnel clients. It stores the connection data, turns the subclass's
 * template into a temporary configuration file, announces state changes and byte counters, and
 * reacts when the tunnel program ends. prepareConfig relies on the subclass's configTemplatePath
 * and editConfig. setState signals only real changes. The configuration file is owned here and
 * deleted when it is replaced, when the program ends and on destruction.
 */
#include "vpn/VpnClient.h"

#include "common/Log.h"
#include "common/Logger.h"
#include "common/Utils.h"
#include "service/ServiceProcess.h"

#include <QCoreApplication>
#include <QTemporaryFile>

VpnClient::VpnClient(QObject *parent)
    : QObject(parent)
    , m_nicbinderProcess(new ServiceProcess(QStringLiteral("nicbinder"), this))
{
}

VpnClient::~VpnClient()
{
    deleteConfigFile();
}

void VpnClient::setConnectionData(const VpnConnectionData &data)
{
    m_data = data;
}

bool VpnClient::supportsKillSwitch() const
{
    return true;
}

void VpnClient::editConfig(QString &text)
{
    // The default leaves the template text unchanged.
    Q_UNUSED(text)
}

bool VpnClient::prepareConfig()
{
    const QString path = configTemplatePath();
    // An empty template path fails before any existing configuration file is touched.
    if (path.isEmpty())
        return false;

    deleteConfigFile();
    m_configFile = Utils::createNativeTemporaryFile(path);
    if (!m_configFile || (!m_configFile->isOpen() && !m_configFile->open())) {
        Log::critical(this) << "Config does not exist or empty!";
        return false;
    }

    // The copy is read from the start, edited, then truncated and rewritten in place, so the file
    // keeps its temporary path.
    m_configFile->seek(0);
    QString text = QString::fromUtf8(m_configFile->readAll());
    editConfig(text);
    m_configFile->seek(0);
    m_configFile->resize(0);
    // Written as Latin-1, so characters outside that set are not kept as written.
    m_configFile->write(text.toLatin1());
    m_configFile->flush();
    return true;
}

QString VpnClient::configFilePath() const
{
    return m_configFile ? m_configFile->fileName() : QString();
}

void VpnClient::setState(ConnectionState::Id state, const QString &additionalData, bool critical)
{
    // A repeated state produces no log section and no signal, and its additional data is dropped.
    if (state == m_state)
        return;
    Logger::logSection(objectName(), ConnectionState::name(state));
    m_state = state;
    // The same text goes out both as the additional data and as the error description.
    emit connectionStateChanged(state, additionalData, critical, additionalData);
}

void VpnClient::setStatistics(const ConnectionStatistics &statistics)
{
    m_statistics = statistics;
    emit byteCountChanged(statistics.received, statistics.sent);
}

QString VpnClient::vpnLogFilePath() const
{
    // Every "-app" in the application log path becomes "-vpn", so "x-app.log" gives "x-vpn.log".
    return Logger::instance()->logFilePath().replace(QStringLiteral("-app"), QStringLiteral("-vpn"));
}

void VpnClient::insertAdditionalData(const QStringList &lines, QString &text)
{
    QString block;
    for (const QString &line : lines)
        block += line + QStringLiteral("\r\n");
    text.replace(QStringLiteral("<ADDITIONAL_DATA>"), block);
}

void VpnClient::setIpv6Binding()
{
    const QString nicbinder = QCoreApplication::applicationDirPath() + QLatin1Char('/')
        + Utils::executableName(QStringLiteral("nicbinder"), false);
    // The flag follows m_data.ipv6Enabled, so the connection data must be set before this is
    // called.
    m_nicbinderProcess->start(QStringList { nicbinder, QStringLiteral("--ipv6"),
        m_data.ipv6Enabled ? QStringLiteral("enable") : QStringLiteral("disable") });
}

bool VpnClient::isProgramRunning() const
{
    return Utils::isProcessRunning(programPath());
}

void VpnClient::deleteConfigFile()
{
    delete m_configFile;
    // Reset so that later calls, and the destructor, do nothing further.
    m_configFile = nullptr;
}

QString VpnClient::formatBytes(quint64 bytes)
{
    // Zero gets no unit.
    if (bytes == 0)
        return QStringLiteral("0");
    if (bytes < 1024)
        return QString::number(bytes) + tr("B");

    struct Unit {
        quint64 limit;
        double divisor;
        const char *name;
    };
    static const Unit units[] = {
        { Q_UINT64_C(1) << 20, 1024.0, QT_TR_NOOP("KiB") },
        { Q_UINT64_C(1) << 30, 1048576.0, QT_TR_NOOP("MiB") },
        { Q_UINT64_C(1) << 40, 1073741824.0, QT_TR_NOOP("GiB") },
    };
    for (const Unit &unit : units) {
        // The first unit whose limit exceeds the value wins: 1536 is below 1 << 20 and gives 1536
        // / 1024 = "1.5KiB", while 3221225472 passes the MiB limit, stops at GiB and gives
        // "3.0GiB".
        if (bytes < unit.limit)
            return QString::number(bytes / unit.divisor, 'f', 1) + tr(unit.name);
    }
    // 1 << 40 and above is divided by 1024 to the fourth power, so 1099511627776 gives "1.0TiB".
    return QString::number(bytes / 1099511627776.0, 'f', 1) + tr("TiB");
}

bool VpnClient::refuseStart(const QString &errorText)
{
    Log::critical(this) << errorText;
    // Reported as a non-critical Error with the same text.
    setState(ConnectionState::Error, errorText, false);
    return false;
}

void VpnClient::handleTunnelProgramEnd(int exitCode)
{
    deleteConfigFile();
    // The configuration file is always removed, but a client already Disconnected reports nothing
    // more.
    if (m_state == ConnectionState::Disconnected) {
        Log::info(this) << "Already in disconnected state";
        return;
    }
    if (m_destroying)
        return;

    Log::info(this) << QStringLiteral("Process finished with code: %1").arg(exitCode);
    // A non-zero code overrides the error text; on a zero code any earlier m_errorText is reported
    // again.
    if (exitCode != 0)
        m_errorText = QStringLiteral("CrashExit");
    setState(ConnectionState::Disconnected, m_errorText, false);
    // Reconnecting is flagged critical, and it follows only when the stop was not requested and
    // autoReconnect is on.
    if (!m_stopping && m_data.autoReconnect) {
        Log::info(this) << "Reconnecting...";
        setState(ConnectionState::Reconnecting, QString(), true);
    }
}
