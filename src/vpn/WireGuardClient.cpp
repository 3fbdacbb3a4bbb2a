/*
 * Drives a WireGuard tunnel through the wgtender helper program. connectToServer builds a
 * configuration from the stored account and server name, writes it to a file under the program
 * data folder, opens a loopback report server and starts the helper with that file and the
 * server's port. disconnectFromServer runs the helper again to remove the tunnel. Report lines
 * arrive through the TCP server and become connection states and byte counters; once connected,
 * the tunnel's binary log is read through the ring logger. The configuration path is kept between
 * connect and disconnect, so removal uses the file the last connect wrote.
 */
#include "vpn/WireGuardClient.h"

#include "common/Log.h"
#include "common/Utils.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>

namespace {
// Marks the once-a-second counter lines; it is used both to keep them out of the log and to parse
// them.
const QString byteCountPrefix = QStringLiteral(">BYTECOUNT:");
const QString vpnDnsServer = QStringLiteral("172.16.0.1");
const QString brand = QStringLiteral("brisvanevpn");

// Next number to try when the plain configuration name is taken; process-wide so names are not reused.
int &nextConfigNumber()
{
    // A function-local static, shared by every client in the process and starting at 1.
    static int number = 1;
    return number;
}

// A WireGuard key: base64 of 32 bytes, nothing else.
bool isKey(const QString &text)
{
    // 32 bytes make 43 base64 characters plus one '=', 44 in all. 43 characters hold 258 bits, so
    // the last one carries two unused bits that must be zero, and only the characters in the final
    // class have that.
    static const QRegularExpression key(QStringLiteral("^[A-Za-z0-9+/]{42}[AEIMQUYcgkosw048]=$"));
    return key.match(text).hasMatch();
}

// Accepts 1 to 253 letters, digits, dots and hyphens that start and end with a letter or digit. A
// single character passes, and no space, colon or newline can reach the Endpoint line.
bool isHostName(const QString &text)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]{0,251}[A-Za-z0-9])?$"));
    return name.match(text).hasMatch();
}
} // namespace

WireGuardClient::WireGuardClient(QObject *parent, quint16 managementPort)
    : VpnClient(parent)
    , m_managementPort(managementPort)
    , m_managementServer(this)
    , m_wgProcess(QStringLiteral("wgtender"), this)
    , m_ringLogger(this)
{
    setObjectName(QStringLiteral("WireGuardClient"));
    // m_wgProcess is started both for --add and for --remove, and both runs report to these
    // handlers.
    connect(&m_wgProcess, &VpnProcess::finished, this, &WireGuardClient::onWireGuardProcessFinished);
    connect(&m_wgProcess, &VpnProcess::started, this, &WireGuardClient::onWireGuardProcessStarted);
    connect(&m_managementServer, &TcpServer::readyRead, this, &WireGuardClient::onReadyReadDataFromManagementInterface);
    connect(&m_managementServer, &TcpServer::socketError, this, &WireGuardClient::onSocketError);
    connect(&m_ringLogger, &WireGuardLogger::lineReaded, this, &WireGuardClient::onWireGuardLoggerLineReaded);
}

WireGuardClient::~WireGuardClient()
{
    // The tunnel is stopped only when the helper process is not in the NotRunning state;
    // autoReconnect is cleared in the connection data before that.
    m_destroying = true;
    m_data.autoReconnect = false;
    if (m_wgProcess.state() != ServiceProcess::NotRunning)
        disconnectFromServer();
}

void WireGuardClient::setAccount(const Account &account)
{
    m_account = account;
}

void WireGuardClient::setManagementPeerCheck(const TcpServer::PeerCheck &check)
{
    m_managementServer.setPeerCheck(check);
}

QString WireGuardClient::configText(const Account &account, const QString &server)
{
    // An account with id 0 or status "Disabled" gives an empty text at once, without logging.
    if (account.id == 0 || account.status == QLatin1String("Disabled"))
        return {};
    // The values come from the network; anything beyond a single well-formed value could add directives.
    const QHostAddress address(account.wgIp);
    // The address must parse as IPv4 because it gets a fixed /32 prefix. An IPv6 or unparsable
    // wgIp, a malformed key or a bad server name is logged once and gives an empty text.
    if (!isKey(account.wgPrivateKey) || !isKey(account.serverPublicKey)
        || address.protocol() != QAbstractSocket::IPv4Protocol || !isHostName(server)) {
        Log::critical(QStringLiteral("WireGuardClient")) << "Account data is not usable for a WireGuard configuration";
        return {};
    }
    // Routes all IPv4 and IPv6 traffic into the tunnel, with DNS at the fixed in-tunnel server.
    // The endpoint port is always endpointPort, not the port in the connection data; for example,
    // server "a.b" gives "Endpoint = a.b:55888".
    const QStringList lines {
        QStringLiteral("[Interface]"),
        QStringLiteral("PrivateKey = %1").arg(account.wgPrivateKey),
        QStringLiteral("Address = %1/32").arg(account.wgIp),
        QStringLiteral("DNS = %1").arg(vpnDnsServer),
        QString(),
        QStringLiteral("[Peer]"),
        QStringLiteral("PublicKey = %1").arg(account.serverPublicKey),
        QStringLiteral("AllowedIPs = 0.0.0.0/0, ::/0"),
        QStringLiteral("Endpoint = %1:%2").arg(server).arg(endpointPort),
    };
    // The lines are joined with '\n' and one more is added, so the text ends in a newline after
    // the Endpoint line.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool WireGuardClient::connectToServer()
{
    m_errorText.clear();
    // Any earlier tunnel is taken down first. When none is running, this only sets the state to
    // Disconnected.
    disconnectFromServer();

    if (m_data.server.isEmpty()) {
        m_errorText = tr("Server name is empty!");
        return refuseStart(m_errorText);
    }
    if (!QFile::exists(programPath())) {
        m_errorText = QStringLiteral("Executable '%1' does not exists").arg(programPath());
        return refuseStart(m_errorText);
    }
    // When the configuration cannot be written, nothing is started and the state stays as
    // disconnectFromServer left it.
    if (!prepareConfig())
        return true;
    setIpv6Binding();
    // m_stopping is cleared only here, after every check has passed; disconnectFromServer sets it.
    m_stopping = false;

    m_managementServer.start(m_managementAddress, m_managementPort);
    // With a management port of 0 the server picks a free port, and serverPort() gives that port,
    // for example 50123, so the helper is told "--port 50123". If serverPort() reports 0, the
    // configured port is passed instead.
    const quint16 port = m_managementServer.serverPort() ? m_managementServer.serverPort() : m_managementPort;
    // Connecting is set before the helper starts, so the first report line moves the state on from
    // there.
    setState(ConnectionState::Connecting, QString(), false);
    m_wgProcess.start(QStringList {
        programPath(), QStringLiteral("--add"), m_configPath, QStringLiteral("--port"), QString::number(port) });
    return true;
}

bool WireGuardClient::disconnectFromServer()
{
    // Whether the helper counts as running is read before m_stopping changes.
    const bool running = isProgramRunning();
    m_stopping = true;
    if (running) {
        // A running tunnel is removed by a second helper run. Disconnected follows later, through
        // the report connection or the end of the helper process.
        stopTunnel();
        setState(ConnectionState::Disconnecting, QString(), false);
        Log::info(this) << "Stopping Windows service";
    } else {
        // Nothing runs, so the state goes straight to Disconnected.
        setState(ConnectionState::Disconnected, QString(), false);
    }
    return true;
}

void WireGuardClient::stopTunnel()
{
    Log::info(this) << QStringLiteral("Send TERM signal, server state is opened: %1")
                           .arg(Utils::boolToString(m_managementServer.isConnected()));
    // Uses m_configPath from the last prepareConfig; the --remove run reuses the process object
    // that ran --add.
    m_wgProcess.start(QStringList { programPath(), QStringLiteral("--remove"), m_configPath });
}

bool WireGuardClient::supportsKillSwitch() const
{
    return false;
}

QString WireGuardClient::processName() const
{
    return m_name;
}

QString WireGuardClient::configTemplatePath() const
{
    return {};
}

bool WireGuardClient::prepareConfig()
{
    const QString text = configText(m_account, m_data.server);
    // The configuration folder is created if needed before a free file name is looked for in it.
    const QString folder = Utils::programDataPath() + QStringLiteral("/config");
    Utils::ensureFolder(folder);

    m_configPath = freeConfigPath(folder);
    if (m_configPath.isEmpty()) {
        Log::critical(this) << "Cannot prepare WireGuard config file";
        return false;
    }
    if (!Utils::writeTextFile(m_configPath, text)) {
        Log::critical(this) << QStringLiteral("Cannot save WireGuard config file to '%1'").arg(m_configPath);
        return false;
    }
    // The private key is in it; on Windows this also makes it read-only.
    QFile::setPermissions(m_configPath, QFileDevice::Permissions());
    // Closes any log file from an earlier tunnel. The new log path is opened only when the helper
    // reports CONNECTED.
    m_ringLogger.reset();
    // log.bin sits next to the configuration file.
    m_logPath = QFileInfo(m_configPath).absolutePath() + QStringLiteral("/log.bin");
    return true;
}

QString WireGuardClient::freeConfigPath(const QString &folder) const
{
    // For example folder/wg-brisvanevpn.conf, then folder/wg-brisvanevpn1.conf and so on.
    const QString base = folder + QStringLiteral("/wg-") + brand;
    const QString first = base + QStringLiteral(".conf");
    // The plain name is reused by deleting the old file. Numbered names are tried only when that
    // file cannot be deleted.
    if (QFile::exists(first))
        QFile::remove(first);
    if (!QFile::exists(first))
        return first;
    // Starts at the shared number and stops at 999, returning empty when every name from there on
    // exists. The number found is stored, not the one after it: with 1 and 2 taken,
    // wg-brisvanevpn3.conf is returned and 3 is kept, so the next search starts at 3 again.
    for (int n = nextConfigNumber(); n <= 999; ++n) {
        const QString candidate = base + QStringLiteral("%1.conf").arg(n);
        if (!QFile::exists(candidate)) {
            nextConfigNumber() = n;
            return candidate;
        }
    }
    return {};
}

QString WireGuardClient::configFilePath() const
{
    return m_configPath;
}

QString WireGuardClient::programPath() const
{
    // The executable name comes from m_name through Utils::executableName and sits under
    // wireguard/bin beside the application.
    return QCoreApplication::applicationDirPath()
        + QStringLiteral("/wireguard/bin/%1").arg(Utils::executableName(m_name, false));
}

void WireGuardClient::onReadyReadDataFromManagementInterface()
{
    // Reads until no line is left or a line cannot be handled.
    for (;;) {
        const QString raw = m_managementServer.readLine();
        if (raw.isEmpty())
            break;
        // simplified() trims both ends and turns every run of whitespace, including a trailing
        // "\r", into one space.
        const QString line = raw.simplified();
        // A malformed counter line stops the loop, and the lines after it stay unread for now.
        if (!handleLine(line))
            break;
    }
}

bool WireGuardClient::handleLine(const QString &line)
{
    // Counters come every second and would flood the log.
    if (!line.startsWith(byteCountPrefix))
        Log::info(this) << "[" << line << "]";

    // These are prefix tests, so text after the state word is allowed. Once connected, the ring
    // logger opens log.bin, reads what it holds and then follows the file through its own watcher.
    if (line.startsWith(QLatin1String(">STATE:CONNECTED"))) {
        setState(ConnectionState::Connected, QString(), false);
        m_ringLogger.setFileName(m_logPath);
        m_ringLogger.readAvailable();
    } else if (line.startsWith(QLatin1String(">STATE:DISCONNECTED"))) {
        setState(ConnectionState::Disconnected, QString(), false);
    } else if (line.startsWith(QLatin1String(">STATE:ERROR"))) {
        // ">STATE:ERROR:handshake failed" splits into three parts, and the third becomes the error
        // text. With no text, or a text that holds another colon, the previous m_errorText is
        // reported.
        const QStringList parts = line.split(QLatin1Char(':'));
        if (parts.size() == 3)
            m_errorText = parts.at(2);
        setState(ConnectionState::Error, m_errorText, true);
    } else if (line.startsWith(byteCountPrefix)) {
        // ">BYTECOUNT:1024, 2048" gives "1024" and "2048", passed as two strings in that order.
        // Any other number of parts returns false.
        const QStringList parts = line.mid(byteCountPrefix.size()).split(QStringLiteral(", "));
        if (parts.size() != 2)
            return false;
        setStatistics(ConnectionStatistics(parts.at(0), parts.at(1)));
    }
    // Unknown lines are logged and skipped.
    return true;
}

void WireGuardClient::onSocketError(QAbstractSocket::SocketError socketError)
{
    // Only a connection closed from the helper's side counts; every other socket error is ignored.
    if (socketError == QAbstractSocket::RemoteHostClosedError)
        setState(ConnectionState::Disconnected, QString(), false);
}

void WireGuardClient::onWireGuardLoggerLineReaded(const QString &line)
{
    // Nothing to do here, because the ring logger writes each line to the log itself.
    Q_UNUSED(line)
}

void WireGuardClient::onWireGuardProcessStarted()
{
    Log::info(this) << "WireGuard process started";
}

void WireGuardClient::onWireGuardProcessFinished(int exitCode)
{
    // A finished signal while the program still counts as running is only logged. Otherwise the
    // exit code goes to the common end-of-program handling.
    if (isProgramRunning()) {
        Log::info(this) << "Process in running state";
        return;
    }
    Log::info(this) << "Process is finished";
    handleTunnelProgramEnd(exitCode);
}
