/*
 * Runs an OpenVPN process and steers it over its management interface. connectToServer checks the
 * server and executable. For Stealth it starts stunnel and waits for onStunnelStarted; otherwise
 * it calls startOpenVpn directly. startOpenVpn opens a local management server and launches
 * openvpn with --management-client, so openvpn connects back to it. Each management line then goes
 * through handleManagementLine, which answers the banner and credential prompts, moves the state,
 * and collects DNS servers, the assigned address and byte counts. Stopping asks openvpn to end
 * with SIGTERM or kills it; the process end or the SIGTERM timer leads to handleTunnelProgramEnd.
 */
#include "vpn/OpenVpnClient.h"

#include "common/DebugMode.h"
#include "common/Log.h"
#include "common/Utils.h"
#include "vpn/OpenVpnConfig.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>

namespace {
const QString bannerPrefix = QStringLiteral(">INFO:OpenVPN Management Interface Version ");
const QString byteCountMarker = QStringLiteral(">BYTECOUNT:");

// OpenVPN 2.6 greets with version 5; every version from 3 on speaks the dialogue we rely on.
bool isSupportedBanner(const QString &line)
{
    // Example: ">INFO:OpenVPN Management Interface Version 5 -- type 'help'". Text after the
    // prefix starts "5 -- ...", ^\d+ captures 5, and 5 >= 3 is true. Version 2 is refused, so no
    // state or log commands are sent.
    const int start = line.indexOf(bannerPrefix);
    if (start < 0)
        return false;
    static const QRegularExpression version(QStringLiteral("^\\d+"));
    const QRegularExpressionMatch match = version.match(line.mid(start + bannerPrefix.size()));
    return match.hasMatch() && match.captured().toInt() >= 3;
}

// A quoted management argument; line breaks cannot be carried and would start a new command.
QString quotedArgument(QString text)
{
    // Line breaks are dropped before escaping, so a password containing a newline cannot end the
    // command and start another.
    text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    text.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("\""), QLatin1String("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}
} // namespace

OpenVpnClient::OpenVpnClient(QObject *parent, quint16 managementPort, int sigTermTimeout)
    : VpnClient(parent)
    , m_managementPort(managementPort)
    , m_openVpnProcess(QStringLiteral("openvpn"), this)
    , m_stunnel(this)
    , m_managementServer(this)
{
    setObjectName(QStringLiteral("OpenVpnClient"));
    // sigTermTimeout is how long to wait, after openvpn announces it is exiting, before the timer
    // handler kills it.
    m_sigTermTimer.setInterval(sigTermTimeout);
    connect(&m_sigTermTimer, &QTimer::timeout, this, &OpenVpnClient::openVpnStateSigTermHandlerTimerEvent);
    connect(&m_openVpnProcess, &VpnProcess::started, this, &OpenVpnClient::onOpenVpnProcessStarted);
    connect(&m_openVpnProcess, &VpnProcess::finished, this, &OpenVpnClient::onOpenVpnProcessFinished);
    connect(&m_managementServer, &TcpServer::readyRead, this, &OpenVpnClient::onReadyReadDataFromManagementInterface);
    connect(&m_stunnel, &Stunnel::started, this, &OpenVpnClient::onStunnelStarted);
}

OpenVpnClient::~OpenVpnClient()
{
    // Both are set before stop() runs, so anything stop() triggers already sees them.
    m_destroying = true;
    m_data.autoReconnect = false;
    // Only a Running process is stopped here; one still Starting is left alone.
    if (m_openVpnProcess.state() == ServiceProcess::Running)
        stop();
}

void OpenVpnClient::setManagementPeerCheck(const TcpServer::PeerCheck &check)
{
    m_managementServer.setPeerCheck(check);
}

bool OpenVpnClient::connectToServer()
{
    // A timer left armed by an earlier session would otherwise kill the new process and report it
    // finished.
    m_sigTermTimer.stop();
    m_errorText.clear();
    // Clears any earlier session first; this leaves m_stopping true until startOpenVpn resets it.
    disconnectFromServer();

    if (m_data.server.isEmpty()) {
        m_errorText = tr("OpenVPN server is empty!");
        return refuseStart(m_errorText);
    }
    if (!QFile::exists(programPath())) {
        m_errorText = QStringLiteral("OpenVPN executable '%1' does not exists").arg(programPath());
        return refuseStart(m_errorText);
    }

    // For Stealth, openvpn starts only when stunnel reports success, so returning true means the
    // start was set in motion, not that the tunnel is up.
    if (m_data.protocol == OpenVpnConfig::Stealth)
        m_stunnel.start(m_data.server);
    else
        startOpenVpn();
    return true;
}

void OpenVpnClient::startOpenVpn()
{
    // On failure the state does not move to Connecting and no process starts.
    if (!prepareConfig())
        return;
    setIpv6Binding();
    m_stopping = false;
    m_internalIp.clear();

    const QString logPath = vpnLogFilePath();
    // The log keeps earlier sessions: a separator is added to an existing file, matching
    // --log-append below.
    if (QFile::exists(logPath))
        Utils::appendSeparatorLine(logPath);
    else
        Utils::createEmptyFile(logPath);

    m_managementServer.start(m_managementAddress, m_managementPort);
    // Uses the port the management server actually bound, and falls back to the configured port
    // when serverPort() reports 0.
    const quint16 port = m_managementServer.serverPort() ? m_managementServer.serverPort() : m_managementPort;
    setState(ConnectionState::Connecting, QString(), false);
    // --management-query-passwords makes openvpn ask for credentials over the interface; the
    // prompts are answered in handleManagementLine.
    m_openVpnProcess.start(
        QStringList { programPath(), QStringLiteral("--config"), configFilePath(), QStringLiteral("--management"),
            m_managementAddress, QString::number(port), QStringLiteral("--management-query-passwords"),
            QStringLiteral("--management-client"), QStringLiteral("--log-append"), logPath });
}

bool OpenVpnClient::disconnectFromServer()
{
    m_stopping = true;
    stop();
    return true;
}

void OpenVpnClient::stop()
{
    const int processState = m_openVpnProcess.state();
    if (isProgramRunning() && (processState == ServiceProcess::Starting || processState == ServiceProcess::Running)) {
        bool killNeeded = true;
        if (m_managementServer.isConnected()) {
            // SIGTERM over the management link lets openvpn shut down on its own. It is killed
            // only when no management client is connected or the write sent nothing.
            const bool sent = m_managementServer.write("signal SIGTERM\r\n") > 0;
            Log::info(this) << "Send TERM signal, status: " << Utils::boolToString(sent);
            killNeeded = !sent;
        }
        if (killNeeded)
            m_openVpnProcess.kill();
    }
    if (m_data.protocol == OpenVpnConfig::Stealth)
        m_stunnel.stop();
    // Disconnecting, Disconnected and Reconnecting are kept as they are, so a reconnect in
    // progress is not relabelled.
    if (m_state != ConnectionState::Disconnecting && m_state != ConnectionState::Disconnected
        && m_state != ConnectionState::Reconnecting)
        setState(ConnectionState::Disconnecting, QString(), false);
}

bool OpenVpnClient::supportsKillSwitch() const
{
    return true;
}

QString OpenVpnClient::processName() const
{
    return m_name;
}

QString OpenVpnClient::configTemplatePath() const
{
    const QString path = OpenVpnConfig::templatePath(m_data.protocol);
    if (path.isEmpty())
        Log::critical(this) << "Unknown protocol";
    return path;
}

void OpenVpnClient::editConfig(QString &text)
{
    OpenVpnConfig::edit(text, m_data, debugMode());
}

QString OpenVpnClient::programPath() const
{
    // Gives <application dir>/<m_name>/bin/<executable name for m_name>.
    return QCoreApplication::applicationDirPath()
        + QStringLiteral("/%1/bin/%2").arg(m_name, Utils::executableName(m_name, false));
}

void OpenVpnClient::onOpenVpnProcessStarted()
{
}

void OpenVpnClient::onStunnelStarted(bool success)
{
    // When stunnel fails, openvpn is never started.
    if (success)
        startOpenVpn();
}

void OpenVpnClient::onOpenVpnProcessFinished(int exitCode)
{
    // Stopping the timer keeps it from firing after a real exit and running this handler a second
    // time.
    m_sigTermTimer.stop();
    handleTunnelProgramEnd(exitCode);
}

void OpenVpnClient::openVpnStateSigTermHandlerTimerEvent()
{
    Log::info(this) << "Timeout while waiting for notification from openvpn process..";
    const bool running = isProgramRunning();
    Log::info(this) << "Checking if openvpn process is running: " << Utils::boolToString(running);
    if (running)
        m_openVpnProcess.kill();
    // The timeout path always reports exit code 0, whatever the process did.
    onOpenVpnProcessFinished(0);
}

void OpenVpnClient::sendCommand(const QString &command)
{
    // Writes the text verbatim; each caller adds its own line ending.
    m_managementServer.write(command.toUtf8());
}

void OpenVpnClient::onReadyReadDataFromManagementInterface()
{
    // Drains every complete line available now; an empty read means nothing is left.
    for (;;) {
        const QString raw = m_managementServer.readLine();
        if (raw.isEmpty())
            break;
        // A blank line must not hold back the lines that arrived with it.
        const QString line = raw.simplified();
        if (line.isEmpty())
            continue;
        if (debugMode())
            Log::info(this) << QStringLiteral("[Extended log: %1]").arg(line);
        // Counters come every second and would flood the log.
        if (!line.contains(QLatin1String(">BYTECOUNT")))
            Log::info(this) << m_managementPrefix << line;
        // Lines no branch claims are tried as byte counts. The banner and credential branches also
        // fall through, but readByteCount finds no marker there and returns.
        if (!handleManagementLine(line))
            readByteCount(line);
    }
}

bool OpenVpnClient::handleManagementLine(const QString &line)
{
    // Branches are tried in order and the first match wins, so a line containing PUSH_REPLY is
    // never tested as a state line.
    if (isSupportedBanner(line)) {
        sendCommand(QStringLiteral("state on\n"));
        sendCommand(QStringLiteral("log on\n"));
        Log::info(this) << m_managementPrefix << "Send 'state on'";
        Log::info(this) << m_managementPrefix << "Send 'log on'";
    } else if (line.startsWith(QLatin1String(">PASSWORD:Need 'Auth' username/password"))) {
        sendCommand(QStringLiteral("username 'Auth' %1\n").arg(quotedArgument(m_data.userName)));
        Log::info(this) << "Sent username: " << m_data.userName;
    } else if (line.startsWith(QLatin1String("SUCCESS: 'Auth' username entered"))) {
        sendCommand(QStringLiteral("password 'Auth' %1\n").arg(quotedArgument(m_data.password)));
        Log::info(this) << "Sent password: ***";
    } else if (line.startsWith(QLatin1String(">PASSWORD:Verification Failed"))) {
        m_errorText = tr("Error: Wrong Username/Password");
        Log::critical(this) << m_errorText;
        // Auto-reconnect is switched off, so wrong credentials are not retried.
        m_data.autoReconnect = false;
        setState(ConnectionState::Error, m_errorText, true);
    } else if (line.contains(QLatin1String("PUSH_REPLY"))) {
        readPushedDnsServers(line);
        return true;
    } else if (line.contains(QLatin1String("ASSIGN_IP")) && line.contains(QLatin1String(">STATE"))
        && !line.contains(QLatin1String("MANAGEMENT")) && m_internalIp.isEmpty()) {
        return readAssignedIp(line);
    } else if (line.startsWith(QLatin1String(">STATE")) && line.contains(m_connectedState)) {
        // "bytecount 1" asks openvpn for counters every second; they arrive as >BYTECOUNT lines.
        sendCommand(QStringLiteral("bytecount 1\n"));
        Log::info(this) << m_managementPrefix << "Send 'bytecount'";
        setState(ConnectionState::Connected, QString(), false);
        return true;
    } else if (line.startsWith(QLatin1String(">STATE")) && line.contains(m_exitingState)) {
        Log::info(this) << "OpenVPN process is exiting, waiting for notification..";
        // If the process end arrives first, onOpenVpnProcessFinished stops this timer; otherwise
        // the timer handler kills the process.
        m_sigTermTimer.start();
        return true;
    }
    return false;
}

void OpenVpnClient::readPushedDnsServers(const QString &line)
{
    const QString marker = QStringLiteral("PUSH_REPLY");
    QString text = line.mid(line.indexOf(marker) + marker.size()).simplified();
    if (text.endsWith(QLatin1Char('\'')))
        text.chop(1);

    const QString dnsOption = QStringLiteral("dhcp-option DNS");
    QString ipv4;
    QString ipv6;
    // Skipping empty parts absorbs the comma right after PUSH_REPLY.
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (!part.startsWith(dnsOption))
            continue;
        const QString address = QString(part).remove(dnsOption).simplified();
        // When a family appears more than once, the last address of that family wins.
        if (Utils::isIpv4Address(address))
            ipv4 = address;
        else if (Utils::isIpv6Address(address))
            ipv6 = address;
    }
    // Both families must be pushed; a reply with only an IPv4 server emits nothing.
    if (ipv4.isEmpty() || ipv6.isEmpty())
        return;
    // With IPv6 off, the IPv4 server is still emitted, paired with an empty IPv6 address.
    if (!m_data.ipv6Enabled)
        ipv6.clear();
    emit dnsServerAddressesPushed(ipv4, ipv6);
}

bool OpenVpnClient::readAssignedIp(const QString &line)
{
    const int start = line.indexOf(QLatin1String(",,"));
    const int end = line.indexOf(QLatin1String(",,,,"));
    const QString address = start >= 0 && end > start + 2 ? line.mid(start + 2, end - start - 2) : QString();
    const QHostAddress parsed(address);
    if (address.isEmpty() || parsed.isNull()) {
        Log::warning(this) << "Cannot parse ASSIGN_IP line";
        // Returning false lets the line fall through to readByteCount, which finds no marker in
        // it.
        return false;
    }
    m_internalIp = address;
    emit assignedInternalIp(address);
    return true;
}

void OpenVpnClient::readByteCount(const QString &line)
{
    // For ">BYTECOUNT:1024,2048", received is 1024 and sent is 2048. If either field fails to
    // parse, the line is ignored and the statistics keep their earlier values.
    const int marker = line.lastIndexOf(byteCountMarker);
    if (marker < 0)
        return;
    const QStringList fields = line.mid(marker + byteCountMarker.size()).split(QLatin1Char(','));
    if (fields.size() < 2)
        return;
    bool receivedOk = false;
    bool sentOk = false;
    const quint64 received = fields.at(0).trimmed().toULongLong(&receivedOk);
    const quint64 sent = fields.at(1).trimmed().toULongLong(&sentOk);
    if (receivedOk && sentOk)
        setStatistics(ConnectionStatistics(received, sent));
}
