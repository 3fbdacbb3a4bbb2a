/*
 * Runs as root in one of two modes. "--add <conf> --port <port>" brings the tunnel up and watches
 * it, and "--remove <conf>" deletes the interface. In add mode, reading, parsing and setup errors
 * are written to a ring log beside the configuration and reported to the client before exit. A
 * one-second timer then polls for the first handshake, traffic counters, removal of the interface
 * or a stop signal, and ends the event loop with the chosen exit code.
 */
#include "Reporter.h"
#include "RingLog.h"
#include "Tunnel.h"
#include "TunnelConfig.h"

#include "common/Log.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <csignal>

namespace {
const QString sender = QStringLiteral("wgtender");
// Without a handshake by then the server is not answering.
constexpr int handshakeTicks = 30;

enum ExitCode { Success = 0, Failed = 1, InvalidArguments = 2 };

volatile std::sig_atomic_t stopRequested = 0;

// Only sets the flag, as a signal handler may. The timer acts on it at the next tick, within about
// a second.
void requestStop(int)
{
    stopRequested = 1;
}

QString readConfig(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read the configuration");
        return {};
    }
    // Reads at most 64 KiB; whatever that cut leaves is what gets parsed.
    return QString::fromUtf8(file.read(64 * 1024));
}

// Brings the tunnel up and follows it until it is removed or this process is told to stop.
int add(const QString &configPath, quint16 port)
{
    Reporter reporter;
    if (!reporter.connectToClient(port))
        return Failed;
    // log.bin sits in the same folder as the configuration file.
    RingLog ringLog(QFileInfo(configPath).absolutePath() + QStringLiteral("/log.bin"));

    QString error;
    const QString text = readConfig(configPath, &error);
    // Parsing runs only when reading succeeded. In both steps an empty error means success.
    const TunnelConfig config = error.isEmpty() ? TunnelConfig::parse(text, &error) : TunnelConfig();
    if (!error.isEmpty()) {
        ringLog.append(error);
        reporter.error(error);
        return Failed;
    }
    ringLog.append(QStringLiteral("Bringing up tunnel %1 to %2:%3")
                       .arg(Tunnel::interfaceName, config.endpointHost)
                       .arg(config.endpointPort));
    Tunnel tunnel;
    if (!tunnel.up(config, &error)) {
        ringLog.append(error);
        reporter.error(error);
        return Failed;
    }
    ringLog.append(QStringLiteral("Interface %1 is up with address %2").arg(Tunnel::interfaceName, config.address));

    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);
    bool connected = false;
    int ticks = 0;
    int exitCode = Success;
    QTimer timer;
    // The lambda captures by reference, which holds because everything it uses lives until exec
    // returns in this same function.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (stopRequested || !tunnel.exists()) {
            Log::info(sender) << "Tunnel removed";
            tunnel.down();
            reporter.disconnected();
            // exit makes exec return exitCode, which add passes on to main.
            QCoreApplication::exit(exitCode);
            return;
        }
        if (!connected && tunnel.handshakeDone()) {
            connected = true;
            ringLog.append(QStringLiteral("Handshake with the server completed"));
            reporter.connected();
        } else if (!connected && ++ticks >= handshakeTicks) {
            ringLog.append(QStringLiteral("No handshake with the server"));
            reporter.error(QStringLiteral("No handshake with the server"));
            exitCode = Failed;
            // Rather than exiting here, the stop flag is set, so the next tick does the teardown
            // and sends the disconnected report, using exitCode Failed.
            stopRequested = 1;
            return;
        }
        quint64 received = 0;
        quint64 sent = 0;
        if (connected && tunnel.transfer(&received, &sent))
            reporter.byteCount(received, sent);
    });
    timer.start(1000);
    return QCoreApplication::exec();
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(sender);

    QCommandLineParser parser;
    const QCommandLineOption addOption(
        QStringLiteral("add"), QStringLiteral("Bring the tunnel up."), QStringLiteral("conf"));
    const QCommandLineOption removeOption(
        QStringLiteral("remove"), QStringLiteral("Take the tunnel down."), QStringLiteral("conf"));
    const QCommandLineOption portOption(
        QStringLiteral("port"), QStringLiteral("Report port on 127.0.0.1."), QStringLiteral("port"));
    parser.addOptions({ addOption, removeOption, portOption });
    if (!parser.parse(QCoreApplication::arguments()) || !parser.positionalArguments().isEmpty()) {
        Log::critical(sender) << "Refused: " << parser.errorText();
        return InvalidArguments;
    }

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    // The port must lie between 1 and 65535, and --add together with --remove is refused.
    if (parser.isSet(addOption) && !parser.isSet(removeOption) && portOk && port > 0 && port <= 65535)
        return add(parser.value(addOption), static_cast<quint16>(port));
    if (parser.isSet(removeOption) && !parser.isSet(addOption) && !parser.isSet(portOption)) {
        Log::info(sender) << "Removing tunnel for " << parser.value(removeOption);
        // The path is only logged: remove acts on the fixed interface name.
        return Tunnel::remove() ? Success : Failed;
    }
    Log::critical(sender) << "Refused: use --add <conf> --port <port> or --remove <conf>";
    return InvalidArguments;
}
