/*
 * Runs as root: turns its arguments into an enable or disable request, builds the matching
 * nftables ruleset and loads it by feeding it to nft on standard input. main turns each outcome
 * into the exit code: 1 when the arguments are refused, 2 when nft cannot be found, started or
 * finished, or reports failure, and 0 otherwise.
 */
#include "KillSwitchCommand.h"
#include "KillSwitchRuleset.h"

#include "common/Log.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace {
const QString sender = QStringLiteral("killswitch");

enum ExitCode { Success = 0, InvalidArguments = 1, FirewallFailed = 2 };

// The ruleset goes through standard input, so no text of the command line ever reaches a shell.
bool applyRuleset(const QString &ruleset)
{
    // The system's own folders first: this runs as root.
    QString nft = QStandardPaths::findExecutable(
        QStringLiteral("nft"), { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") });
    // The search of PATH runs only when neither system folder holds nft.
    if (nft.isEmpty())
        nft = QStandardPaths::findExecutable(QStringLiteral("nft"));
    if (nft.isEmpty()) {
        Log::critical(sender) << "Cannot find nft";
        return false;
    }
    QProcess process;
    // With both channels merged, the failure message below also carries what nft wrote to its
    // error output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // "-f -" makes nft read its ruleset file from standard input.
    process.start(nft, { QStringLiteral("-f"), QStringLiteral("-") });
    if (!process.waitForStarted()) {
        Log::critical(sender) << "Cannot start nft: " << process.errorString();
        return false;
    }
    process.write(ruleset.toUtf8());
    // Closing the write channel gives nft end of file. Without it, nft would keep waiting for more
    // input and the wait below would run out.
    process.closeWriteChannel();
    // waitForFinished gives up after Qt's default of 30 seconds. The process is then killed and
    // reaped so that no nft is left running.
    if (!process.waitForFinished()) {
        process.kill();
        process.waitForFinished();
        Log::critical(sender) << "nft did not finish";
        return false;
    }
    // A crash counts as a failure even when the exit code reads 0.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        Log::critical(sender) << "nft failed: " << QString::fromUtf8(process.readAll()).trimmed();
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("killswitch"));

    const KillSwitchCommand command = KillSwitchCommand::parse(QCoreApplication::arguments().mid(1));
    switch (command.kind) {
    case KillSwitchCommand::Kind::Invalid:
        Log::critical(sender) << "Refused: " << command.error;
        return InvalidArguments;
    case KillSwitchCommand::Kind::Enable:
        if (!applyRuleset(KillSwitchRuleset::enable(command.server, command.allowLocal)))
            return FirewallFailed;
        Log::info(sender) << QStringLiteral("Traffic blocked except to %1%2")
                                 .arg(command.server.toString(),
                                     command.allowLocal ? QStringLiteral(" and the local network") : QString());
        return Success;
    case KillSwitchCommand::Kind::Disable:
        if (!applyRuleset(KillSwitchRuleset::disable()))
            return FirewallFailed;
        Log::info(sender) << "Block lifted";
        return Success;
    }
    // Reached only when kind holds a value outside the three cases, which is treated like a
    // refused command.
    return InvalidArguments;
}
