/*
 * Entry point of the dns helper. It parses the arguments after the program name and maps vpn, user
 * and reset to pointAt, restore and reset on /etc/resolv.conf, with the copy kept in the program
 * data folder. The exit code tells refused arguments (1) apart from a failed change (2).
 */
#include "DnsCommand.h"
#include "ResolverConfig.h"

#include "common/Log.h"
#include "common/Utils.h"

#include <QCoreApplication>

namespace {
enum ExitCode { Success = 0, InvalidArguments = 1, ConfigurationFailed = 2 };
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dns"));

    const DnsCommand command = DnsCommand::parse(QCoreApplication::arguments().mid(1));
    if (command.kind == DnsCommand::Kind::Invalid) {
        Log::critical(QStringLiteral("dns")) << "Refused: " << command.error;
        return InvalidArguments;
    }

    ResolverConfig config(QStringLiteral("/etc/resolv.conf"), Utils::programDataPath() + QStringLiteral("/dns.dat"));
    bool done = false;
    switch (command.kind) {
    case DnsCommand::Kind::Vpn:
        done = config.pointAt(command.servers);
        break;
    case DnsCommand::Kind::User:
        done = config.restore(command.servers);
        break;
    case DnsCommand::Kind::Reset:
        done = config.reset();
        break;
    // Invalid has already returned above; it is listed so the switch names every enumerator.
    case DnsCommand::Kind::Invalid:
        break;
    }
    return done ? Success : ConfigurationFailed;
}
