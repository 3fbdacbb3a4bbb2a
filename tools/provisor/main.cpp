/*
 * Command-line entry point of the setup tool. It parses the options, then installs or uninstalls
 * the service, and separately installs the TAP network driver when asked. The driver option can be
 * combined with either service option. Every path, including a parse error, returns 0.
 */
#include "ServiceSetup.h"

#include "common/Log.h"
#include "common/Utils.h"
#include "platform/NetworkDriver.h"
#include "platform/TapWindowsAdapter.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(BRISVANE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString());
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption installOption(
        { QStringLiteral("i"), QStringLiteral("service-install") }, QStringLiteral("Install VPN serice"));
    const QCommandLineOption uninstallOption(
        { QStringLiteral("u"), QStringLiteral("service-uninstall") }, QStringLiteral("Uninstall VPN serice"));
    const QCommandLineOption driverOption(
        { QStringLiteral("d"), QStringLiteral("driver-install") }, QStringLiteral("Install Windows TAP driver"));
    parser.addOptions({ installOption, uninstallOption, driverOption });

    // The installer reads nothing from the exit code, so even a bad command line ends with 0.
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return 0;
    }
    // Qt's own handling of help and version, which ends the program with 0.
    if (parser.isSet(helpOption) || parser.isSet(QStringLiteral("help-all")) || parser.isSet(versionOption))
        parser.process(app);

    // If both -i and -u are given, only the install runs. Neither option is required.
    if (parser.isSet(installOption))
        Provisor::installService();
    else if (parser.isSet(uninstallOption))
        Provisor::uninstallService();

    if (parser.isSet(driverOption)) {
        // The adapter object doubles as the log sender for the driver result line.
        WindowsUtils::TapWindowsAdapter adapter;
        const bool installed = Platform::installNetworkDriver(adapter);
        Log::info(&adapter) << "Driver status: " << Utils::boolToString(installed);
    }
    return 0;
}
