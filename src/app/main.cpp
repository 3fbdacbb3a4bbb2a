/*
 * Starts the client: sets high-DPI attributes and the scale factor before the application object
 * exists, then hands off to an already running instance or checks for a tray. It then sets name
 * and version, parses the command line for the debug switch and builds Application. A failed
 * start-up check ends with the critical error box's code.
 */
#include "app/Application.h"
#include "app/CriticalErrorBox.h"
#include "app/ScaleFactor.h"
#include "app/SingleApplication.h"
#include "common/DebugMode.h"
#include "update/Update.h"

#include <QCommandLineParser>
#include <QMessageBox>
#include <QSystemTrayIcon>

int main(int argc, char *argv[])
{
    // These attributes only take effect when set before the QApplication is constructed.
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    setupScaleFactor(Application::windowHeightValue);
    qputenv("QML_DISABLE_DISK_CACHE", "1");

    const QString title = QStringLiteral(BRISVANE_PRODUCT_TITLE);
    SingleApplication app(title, argc, argv);
    if (app.isRunning()) {
        // A later instance sends an empty message to the first one, waiting up to five seconds per
        // step, then exits with 0.
        app.sendMessage(QString(), 5000);
        return 0;
    }

    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        QMessageBox::critical(nullptr, title,
            QCoreApplication::translate("Application", "Couldn't detect any system tray on this system."),
            QMessageBox::Ok);
        return 1;
    }

    // The client lives in the tray, so closing its window must not quit it.
    QApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication::setApplicationName(title);
    // Also the text that --version prints.
    QCoreApplication::setApplicationVersion(Update::installedVersion());

    QCommandLineParser parser;
    parser.setApplicationDescription(QString());
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption debugOption(
        { QStringLiteral("d"), QStringLiteral("debug") }, QCoreApplication::translate("main", "Debug mode."));
    parser.addOption(debugOption);
    // Ends the process for --help, --version or unknown options.
    parser.process(app);

    setDebugMode(parser.isSet(debugOption));

    Application application;
    if (!application.startupCheck())
        return showCriticalErrorBox(title);

    // Messages from later instances reach Application only once the event loop runs.
    QObject::connect(&app, &SingleApplication::messageReceived, &application, &Application::messageReceived);
    return QApplication::exec();
}
