/*
 * Builds and removes a WireGuard network interface by running the system's ip and wg tools. up
 * clears any leftover interface and creates a new one with the kernel module or a wireguard-go
 * child process. It then loads keys and peer with wg setconf, sets address, MTU and state, pins a
 * host route to the server and adds the allowed routes. Any failure runs down. down removes the
 * pinned route, the interface and the child process, and the destructor calls it too. wg show
 * queries feed the handshake and traffic checks.
 */
#include "Tunnel.h"

#include "common/Log.h"
#include "platform/Command.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>

const QString Tunnel::interfaceName = QStringLiteral("brisvane-wg");

namespace {
const QString sender = QStringLiteral("Tunnel");

// The system's own folders only: this runs as root.
QString tool(const QString &name)
{
    return QStandardPaths::findExecutable(name,
        { QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/sbin"), QStringLiteral("/bin") });
}

// When the tool is not in a system folder, no command runs and a default result is judged instead.
// On failure, the command line and its output, collapsed to one line, are logged and stored in
// error when one is given.
bool run(const QString &name, const QStringList &arguments, QString *error = nullptr, QByteArray *output = nullptr)
{
    const QString program = tool(name);
    const Platform::CommandResult result
        = program.isEmpty() ? Platform::CommandResult() : Platform::runCommand(program, arguments);
    if (output)
        *output = result.output;
    if (result.exitCode == 0)
        return true;
    const QString text
        = QStringLiteral("%1 %2 failed: %3")
              .arg(name, arguments.join(QLatin1Char(' ')), QString::fromUtf8(result.output).simplified());
    Log::warning(sender) << text;
    if (error)
        *error = text;
    return false;
}
} // namespace

Tunnel::Tunnel(QObject *parent)
    : QObject(parent)
    , m_userspace(this)
{
    setObjectName(QStringLiteral("Tunnel"));
    m_userspace.setProcessChannelMode(QProcess::ForwardedChannels);
    // Asked for in the foreground; this also keeps its banner about the kernel module quiet.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WG_PROCESS_FOREGROUND"), QStringLiteral("1"));
    m_userspace.setProcessEnvironment(environment);
}

Tunnel::~Tunnel()
{
    down();
}

bool Tunnel::up(const TunnelConfig &config, QString *error)
{
    // A leftover interface of the same name would make "ip link add" fail.
    if (exists())
        remove();
    if (!createInterface(error))
        return false;

    QTemporaryFile conf;
    // The flush is needed because wg reads the file by name while it is still open here. The
    // temporary file, which holds the private key, is removed when conf goes out of scope.
    bool ok = conf.open() && conf.write(config.wgConfText().toUtf8()) > 0 && conf.flush();
    if (!ok)
        *error = QStringLiteral("Cannot write the interface settings");
    ok = ok && run(QStringLiteral("wg"), { QStringLiteral("setconf"), interfaceName, conf.fileName() }, error);
    ok = ok
        && run(QStringLiteral("ip"),
            { QStringLiteral("address"), QStringLiteral("add"), config.address, QStringLiteral("dev"), interfaceName },
            error);
    ok = ok
        && run(QStringLiteral("ip"),
            { QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("mtu"), QStringLiteral("1420"),
                QStringLiteral("up"), QStringLiteral("dev"), interfaceName },
            error);
    // The server route is pinned before the allowed networks are routed into the tunnel, so the
    // tunnel's own packets keep their current way out.
    ok = ok && routeEndpoint(config.endpointHost, error);
    for (const QString &network : config.allowedIps) {
        if (!ok)
            break;
        // The family is chosen by the presence of a colon: IPv6 networks contain one and IPv4
        // networks never do.
        const bool ipv6 = network.contains(QLatin1Char(':'));
        const QPair<QHostAddress, int> subnet = QHostAddress::parseSubnet(network);
        // Two halves cover everything and win over the default route without replacing it.
        QStringList routes { network };
        if (subnet.second == 0)
            routes = ipv6 ? QStringList { QStringLiteral("::/1"), QStringLiteral("8000::/1") }
                          : QStringList { QStringLiteral("0.0.0.0/1"), QStringLiteral("128.0.0.0/1") };
        for (const QString &route : routes) {
            // "replace" overwrites an existing route for the same prefix rather than failing on
            // it.
            const bool added = run(QStringLiteral("ip"),
                { ipv6 ? QStringLiteral("-6") : QStringLiteral("-4"), QStringLiteral("route"),
                    QStringLiteral("replace"), route, QStringLiteral("dev"), interfaceName },
                error);
            // A host without IPv6 has no IPv6 traffic to send through the tunnel either.
            if (!added && !ipv6)
                ok = false;
        }
    }
    // On failure, everything built so far is taken down. On success, any warning text left in
    // error by a failed IPv6 route is cleared.
    if (!ok)
        down();
    else
        error->clear();
    return ok;
}

bool Tunnel::createInterface(QString *error)
{
    // The kernel path is tried only when the module is loaded. If "ip link add" still fails,
    // wireguard-go is tried instead.
    if (QFileInfo::exists(QStringLiteral("/sys/module/wireguard"))
        && run(QStringLiteral("ip"),
            { QStringLiteral("link"), QStringLiteral("add"), QStringLiteral("dev"), interfaceName,
                QStringLiteral("type"), QStringLiteral("wireguard") }))
        return true;

    const QString userspace = tool(QStringLiteral("wireguard-go"));
    if (userspace.isEmpty()) {
        *error = QStringLiteral("Neither the kernel module nor wireguard-go is available");
        return false;
    }
    // "-f" keeps wireguard-go in the foreground as the child of m_userspace, so down can terminate
    // it.
    m_userspace.start(userspace, { QStringLiteral("-f"), interfaceName });
    if (!m_userspace.waitForStarted()) {
        *error = QStringLiteral("Cannot start wireguard-go");
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    // Polls every 50 ms for up to ten seconds, and stops early if the process exits.
    while (!exists() && m_userspace.state() == QProcess::Running && waited.elapsed() < 10000)
        QThread::msleep(50);
    if (exists())
        return true;
    *error = QStringLiteral("wireguard-go did not create the interface");
    // down stops the child process that failed to create the interface.
    down();
    return false;
}

bool Tunnel::routeEndpoint(const QString &host, QString *error)
{
    // A literal address is used as it is. Otherwise the name is resolved and the first IPv4 answer
    // is taken, so a server with only IPv6 addresses is refused.
    QHostAddress endpoint(host);
    if (endpoint.isNull()) {
        const QHostInfo info = QHostInfo::fromName(host);
        for (const QHostAddress &address : info.addresses()) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                endpoint = address;
                break;
            }
        }
    }
    if (endpoint.protocol() != QAbstractSocket::IPv4Protocol) {
        *error = QStringLiteral("Cannot resolve the server address");
        return false;
    }
    // The tunnel's own packets must keep the way they take now, outside the tunnel.
    QByteArray output;
    if (!run(QStringLiteral("ip"),
            { QStringLiteral("-4"), QStringLiteral("route"), QStringLiteral("get"), endpoint.toString() }, error,
            &output))
        return false;
    const QStringList tokens = QString::fromUtf8(output).simplified().split(QLatin1Char(' '));
    QStringList route { QStringLiteral("-4"), QStringLiteral("route"), QStringLiteral("replace"),
        endpoint.toString() + QStringLiteral("/32") };
    for (const QString &key : { QStringLiteral("via"), QStringLiteral("dev") }) {
        const int at = tokens.indexOf(key);
        if (at >= 0 && at + 1 < tokens.size())
            route << key << tokens.at(at + 1);
    }
    // A route without a device cannot be pinned. A route that already leads through the tunnel's
    // interface would send the tunnel's packets into itself.
    if (!route.contains(QStringLiteral("dev")) || route.contains(interfaceName)) {
        *error = QStringLiteral("No route to the server");
        return false;
    }
    if (!run(QStringLiteral("ip"), route, error))
        return false;
    // Recorded only after the route was added, so down deletes only what this object created.
    m_endpointRoute = endpoint.toString() + QStringLiteral("/32");
    return true;
}

void Tunnel::down()
{
    // The pinned route is deleted first. The interface comes next, and the userspace process last.
    if (!m_endpointRoute.isEmpty()) {
        run(QStringLiteral("ip"),
            { QStringLiteral("-4"), QStringLiteral("route"), QStringLiteral("del"), m_endpointRoute });
        m_endpointRoute.clear();
    }
    if (exists())
        remove();
    // The process gets five seconds to end after terminate before it is killed.
    if (m_userspace.state() != QProcess::NotRunning) {
        m_userspace.terminate();
        if (!m_userspace.waitForFinished(5000)) {
            m_userspace.kill();
            m_userspace.waitForFinished();
        }
    }
}

bool Tunnel::exists() const
{
    // The sysfs entry is there whenever the interface exists, whichever process created it.
    return QFileInfo::exists(QStringLiteral("/sys/class/net/") + interfaceName);
}

bool Tunnel::remove()
{
    return run(QStringLiteral("ip"),
        { QStringLiteral("link"), QStringLiteral("delete"), QStringLiteral("dev"), interfaceName });
}

QString Tunnel::wgShow(const QString &what) const
{
    QByteArray output;
    if (!run(QStringLiteral("wg"), { QStringLiteral("show"), interfaceName, what }, nullptr, &output))
        return {};
    return QString::fromUtf8(output).simplified();
}

bool Tunnel::handshakeDone() const
{
    // "<peer key> <seconds since 1970>", 0 until the first handshake.
    const QStringList fields = wgShow(QStringLiteral("latest-handshakes")).split(QLatin1Char(' '));
    // Example: "KEY 0" is false and "KEY 1234567" is true. More than one peer yields more fields,
    // which also reads as false.
    return fields.size() == 2 && fields.at(1).toLongLong() > 0;
}

bool Tunnel::transfer(quint64 *received, quint64 *sent) const
{
    const QStringList fields = wgShow(QStringLiteral("transfer")).split(QLatin1Char(' '));
    // Expected form: "<peer key> <received bytes> <sent bytes>".
    if (fields.size() != 3)
        return false;
    *received = fields.at(1).toULongLong();
    *sent = fields.at(2).toULongLong();
    return true;
}
