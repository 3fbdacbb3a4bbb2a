/*
 * Entry point of the keelhaven service. It reads --port and any --allow-peer programs, always
 * permits the client program next to its own executable, then builds the runner, verifier and
 * service and runs the event loop. SIGTERM and SIGINT become a quit through a socket pair, so exec
 * returns normally and the runner's destructor kills the helpers.
 */
#include "HelperRunner.h"
#include "PeerVerifier.h"
#include "ProcessService.h"

#include "common/Log.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int defaultPort = 6457;
constexpr int stopGraceMs = 5000;

// Stays {-1, -1} until socketpair succeeds. The handler writes to index 1, and the notifier
// watches index 0.
int signalPipe[2] = { -1, -1 };

void onQuitSignal(int)
{
    // Only write is called here, because it may be used inside a signal handler; the event loop
    // then sees the byte and quits.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop, so the helpers it runs are ended with it.
void quitOnSignals(QCoreApplication &app)
{
    // If this fails, no handler is installed, and the signals keep their default action of ending
    // the process without the runner's destructor.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGTERM, onQuitSignal);
    std::signal(SIGINT, onQuitSignal);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("keelhaven"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Runs the helper programs of its program directory for the client"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 to listen on."),
        QStringLiteral("port"), QString::number(defaultPort));
    // Whoever may start the service sets this, so it grants nothing beyond their own rights.
    const QCommandLineOption peerOption(QStringLiteral("allow-peer"),
        QStringLiteral("A further program permitted to connect (tests)."), QStringLiteral("program"));
    parser.addOptions({ portOption, peerOption });
    parser.process(app);

    bool portOk = false;
    // "0" is accepted, so the system chooses a free port, and listen logs the one it got.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        Log::critical(QStringLiteral("keelhaven")) << "Invalid port: " << parser.value(portOption);
        // Exit code 2 means an invalid port and 1 means the service could not listen.
        return 2;
    }

    const QString programDir = QCoreApplication::applicationDirPath();
    QStringList permitted = parser.values(peerOption);
    // Prepended so the client program is permitted whatever --allow-peer gives.
    permitted.prepend(programDir + QStringLiteral("/brisvane-vpn"));

    quitOnSignals(app);
    // Locals are destroyed in reverse order (service, verifier, then runner), so the helpers are
    // killed while the application object still exists.
    HelperRunner runner(programDir, stopGraceMs);
    PeerVerifier verifier(permitted);
    ProcessService service(&runner, &verifier);
    if (!service.listen(static_cast<quint16>(port)))
        return 1;
    return QCoreApplication::exec();
}
