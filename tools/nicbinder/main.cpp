/*
 * Command-line entry point: reads --ipv6 enable or disable, sets up the tool's logger and runs one
 * NicBinder pass.
 */
#include "NicBinder.h"

#include "common/Logger.h"

#include <QCommandLineParser>
#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Utility to set options on network adapters"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption ipv6Option(QStringLiteral("ipv6"), QString(), QStringLiteral("enable"));
    parser.addOption(ipv6Option);
    parser.process(app);

    const QString value = parser.value(ipv6Option);
    bool enable = false;
    // Only "enable" turns binding on, and leaving the option out disables it. Any other value
    // shows help and exits the process.
    if (value == QLatin1String("enable"))
        enable = true;
    else if (parser.isSet(ipv6Option) && value != QLatin1String("disable"))
        parser.showHelp(0);

    Logger::instance(Logger::toolLayout());
    {
        WindowsUtils::NicBinder binder;
        binder.applyIpv6Binding(enable);
    }
    return 0;
}
