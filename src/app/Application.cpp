/*
 * Builds the desktop client. It sets up logging, translation, the service controller, the updater,
 * the tray and the QML engine, and connects tray actions and connection states to the main QML
 * window. The window is driven by calling its methods by name on the first root object. The
 * constructor stops early when no network interface is found, and startupCheck then reports that
 * case. Service checks run once through onInitialConnectionStatusChanged, and shutdown saves QML
 * data before sending the service its command.
 */
#include "app/Application.h"

#include "app/SystemTray.h"
#include "common/Log.h"
#include "common/Logger.h"
#include "common/Settings.h"
#include "common/Utils.h"
#include "core/ConnectionState.h"
#include "platform/OsName.h"
#include "service/ServiceController.h"
#include "update/Update.h"
#include "vpn/WireGuardSupport.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSslSocket>
#include <QSysInfo>

namespace {
const QString productTitle = QStringLiteral(BRISVANE_PRODUCT_TITLE);
const QString qmlUrlPattern = QStringLiteral("qrc:/qml/%1");
} // namespace

Application::Application(QObject *parent)
    : QObject(parent)
    , m_translator(this)
{
    setObjectName(QStringLiteral("Application"));
    // Creates the logger before the start banner is logged.
    Logger::instance();
    logStartBanner();

    connect(Settings::instance(), &Settings::languageChanged, this, &Application::onLanguageChanged);
    // Applies the stored language at once; the tray does not exist yet, which onLanguageChanged
    // checks for.
    onLanguageChanged(Settings::instance()->language());

    m_serviceController = new ServiceController(!themeEditorModeValue(), this);
    connect(m_serviceController, &ServiceController::initialConnectionStatusChanged, this,
        &Application::onInitialConnectionStatusChanged);

    ConnectionState::registerTypes();

    m_update = new Update(this);
    connect(m_update, &Update::newVersionIsAvailable, this, &Application::newVersionIsAvailable);

    m_systemTray = new SystemTray(this);
    // Gives the tray its disconnected entry before the menu signals are connected.
    onConnectionStateChanged(ConnectionState::Disconnected);
    connect(m_systemTray, &SystemTray::connectDisconnectActionClicked, this,
        &Application::onConnectDisconnectActionClicked);
    connect(m_systemTray, &SystemTray::exitActionClicked, this, &Application::onExitActionClicked);
    connect(m_systemTray, &SystemTray::settingsActionClicked, this, &Application::onSettingsActionClicked);
    connect(m_systemTray, &SystemTray::triggeredClicked, this, &Application::onTriggeredClicked);

    QQmlContext *context = m_engine.rootContext();
    context->setContextProperty(QStringLiteral("themeSettings"), Settings::instance());
    context->setContextProperty(QStringLiteral("settings"), Settings::instance());
    context->setContextProperty(QStringLiteral("logger"), Logger::instance());
    context->setContextProperty(QStringLiteral("qmlApp"), this);

    QCoreApplication::setOrganizationName(QStringLiteral("Velotrask"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("Velotrask"));

    m_engine.load(QUrl(qmlUrlPattern.arg(QStringLiteral("main.qml"))));

    // With no interfaces the constructor returns without checking the service or showing the
    // window; startupCheck then reports the error.
    m_interfaces.refresh(true);
    m_interfaces.logInterfaces();
    if (m_interfaces.isEmpty())
        return;
    Settings::instance()->setNetworkInterfaces(m_interfaces.interfaces());

    // Whether the service process runs is judged from the process list only.
    m_serviceRunning = Utils::isProcessRunning(Utils::executableName(QStringLiteral("keelhaven"), true));
    if (!themeEditorModeValue()) {
        const QString line = QStringLiteral("keelhaven is running: %1").arg(Utils::boolToString(m_serviceRunning));
        if (m_serviceRunning)
            Log::info(this) << line;
        else
            Log::critical(this) << line;
    }
    // Without the service, the initial step runs at once instead of waiting for the controller's
    // signal. That step shows the critical service error in QML.
    if (!m_serviceRunning) {
        m_serviceController->forceQuit();
        m_serviceError = true;
        onInitialConnectionStatusChanged();
    }

    showMainWindow(Settings::instance()->startMinimized());
}

Application::~Application()
{
    Log::info(this) << "Request to quit";
    // The updater is disconnected and deleted first, so no update dialog can open during shutdown.
    disconnect(m_update, nullptr, nullptr, nullptr);
    delete m_update;
    // QML saves its data before the service gets its command and the engine is torn down with the
    // object.
    invokeQmlMethod("saveUnsavedData");
    m_serviceController->sendInitCommand();
    Log::info(this) << "Stopped";
}

void Application::logStartBanner()
{
    const QString version = Update::installedVersion();
    if (!version.isEmpty()) {
        Log::info(this) << QStringLiteral("%1 version '%2', date: '%3', revision: '%4'")
                               .arg(productTitle, version, QStringLiteral(__DATE__), QStringLiteral(BRISVANE_REVISION));
    }
    Log::info(this) << QStringLiteral("Started on %1, %2").arg(Utils::osName(), QSysInfo::currentCpuArchitecture());
    Log::info(this) << QStringLiteral("OpenSSL for Qt: %1").arg(QSslSocket::sslLibraryBuildVersionString());
    if (isWireGuardSupported()) {
        Log::info(this) << QStringLiteral("WireGuard driver %1")
                               .arg(isWireGuardDriverInstalled() ? QStringLiteral("installed")
                                                                 : QStringLiteral("not installed"));
    } else {
        Log::warning(this) << QStringLiteral("WireGuard is not supported: %1").arg(wireGuardUnsupportedReason());
    }
}

// True only in a build whose product title is the theme editor's; that mode disables connect
// actions and service error reports.
bool Application::themeEditorModeValue()
{
    return productTitle == QLatin1String("Themeditor");
}

// Checks are ordered: QML engine, then interfaces, then writable settings. Only the first failure
// is reported, and then the tray menu is reduced to exit.
bool Application::startupCheck()
{
    if (m_engine.rootObjects().isEmpty()) {
        reportCriticalError(QStringLiteral("Cannot initialize QML engine!"));
        return false;
    }
    if (m_interfaces.isEmpty()) {
        reportCriticalError(QStringLiteral("Cannot find usable network interfaces!"));
        return false;
    }
    if (!Settings::instance()->isWritable()) {
        reportCriticalError(
            QStringLiteral("Settings are not writeable! Check '%1'").arg(Settings::instance()->fileName()));
        return false;
    }
    return true;
}

void Application::reportCriticalError(const QString &text)
{
    Log::critical(this) << text;
    m_systemTray->reduceToExit();
}

QString Application::applicationDirPath() const
{
    return QCoreApplication::applicationDirPath();
}

bool Application::desktopSessionUbuntu() const
{
    return qEnvironmentVariable("DESKTOP_SESSION") == QLatin1String("ubuntu");
}

bool Application::runningOnLinux() const
{
    return Platform::osFamilyName() == QLatin1String("Linux");
}

bool Application::runningOnWindows() const
{
    return Platform::osFamilyName() == QLatin1String("Windows");
}

bool Application::wireGuardIsSupported() const
{
    return isWireGuardSupported();
}

// The message text is ignored; any message brings the window forward.
void Application::messageReceived(const QString &)
{
    Log::info(this) << "Message to show app on top";
    onTriggeredClicked();
}

void Application::onConnectDisconnectActionClicked()
{
    invokeQmlMethod("triggerVpnState");
}

void Application::onSettingsActionClicked()
{
    invokeQmlMethod("raiseSettingsWindow");
}

void Application::onExitActionClicked()
{
    // Disables the menu so no action can start while the application quits.
    m_systemTray->setMenuEnabled(false);
    QCoreApplication::quit();
}

// Transitional states show their state text as a disabled action with a flashing icon. Connect is
// enabled only outside the theme editor mode.
void Application::updateTrayEntry(ConnectionState::Id id)
{
    switch (id) {
    case ConnectionState::Disconnected:
        m_systemTray->setConnectAction(tr("Connect"), !themeEditorModeValue());
        m_systemTray->setIconMode(SystemTray::GreyIcon);
        break;
    case ConnectionState::Connecting:
    case ConnectionState::Disconnecting:
    case ConnectionState::Reconnecting:
        m_systemTray->setConnectAction(ConnectionState::text(id), false);
        m_systemTray->setIconMode(SystemTray::FlashingIcon);
        break;
    case ConnectionState::Connected:
        m_systemTray->setConnectAction(tr("Disconnect"), true);
        m_systemTray->setIconMode(SystemTray::ColourIcon);
        break;
    // Any other state shows its text, disabled, with a grey icon.
    default:
        m_systemTray->setConnectAction(ConnectionState::text(id), false);
        m_systemTray->setIconMode(SystemTray::GreyIcon);
        break;
    }
}

void Application::onConnectionStateChanged(ConnectionState::Id connectionStateId)
{
    // The tray entry is refreshed even when the state repeats; the tooltip and notification change
    // only on a new state.
    updateTrayEntry(connectionStateId);
    if (connectionStateId == m_lastTrayState)
        return;
    const int previous = m_lastTrayState;
    m_lastTrayState = connectionStateId;

    // The text stays empty for states other than Connected and Disconnected.
    QString text;
    if (connectionStateId == ConnectionState::Disconnected)
        text = tr("Disconnected");
    else if (connectionStateId == ConnectionState::Connected)
        text = tr("Connected");
    m_systemTray->setToolTip(text);
    // A change that leaves Unknown shows no notification.
    if (Settings::instance()->showNotifications() && previous != ConnectionState::Unknown)
        m_systemTray->showMessage(QString(), text);
}

void Application::scheduleMinimizedMessage()
{
    onShowMinimizedMessage();
}

// Skipped when notifications are off or on an Ubuntu desktop session.
void Application::onShowMinimizedMessage()
{
    if (!Settings::instance()->showNotifications() || desktopSessionUbuntu())
        return;
    m_systemTray->showMessage(productTitle, productTitle + QLatin1Char(' ') + tr("will be keep running in background"));
}

// An empty version is ignored. Otherwise a modal box asks, and only the Update button starts the
// updater and quits.
void Application::newVersionIsAvailable(const QString &newVersion)
{
    if (newVersion.isEmpty())
        return;
    QMessageBox box(QMessageBox::Information, productTitle,
        tr("New version found.\nDo you want to update to version %1?").arg(newVersion));
    QPushButton *update = box.addButton(tr("Update"), QMessageBox::YesRole);
    box.addButton(tr("Skip"), QMessageBox::NoRole);
    box.setDefaultButton(update);
    box.exec();
    if (box.clickedButton() != update)
        return;
    Log::info(this) << "Close app and start installer";
    m_update->startUpdater();
    QCoreApplication::quit();
}

// Runs once: the flag blocks later calls from the controller or the constructor.
void Application::onInitialConnectionStatusChanged()
{
    if (m_initialStepDone)
        return;
    if (Settings::instance()->autoUpdateEnabled())
        m_update->checkForUpdates();
    if (m_serviceError && !themeEditorModeValue())
        invokeQmlMethod("setCriticalServiceError");
    m_initialStepDone = true;
}

void Application::onLanguageChanged(const QString &language)
{
    // The translator is removed first, so English or a failed load leaves the untranslated texts.
    QCoreApplication::removeTranslator(&m_translator);
    if (!language.isEmpty() && language != QLatin1String("en")) {
        if (m_translator.load(QStringLiteral("velotrask_%1").arg(language), QStringLiteral(":/src/translations")))
            QCoreApplication::installTranslator(&m_translator);
        else
            Log::warning(this) << QStringLiteral("Can't install translator for language: '%1'").arg(language);
    }
    m_engine.retranslate();
    // The tray's action text depends on the state, so the entry is rebuilt after retranslating.
    if (m_systemTray) {
        m_systemTray->retranslate();
        updateTrayEntry(static_cast<ConnectionState::Id>(m_lastTrayState));
    }
}

void Application::onTriggeredClicked()
{
    invokeQmlMethod("raiseMainWindow");
    QQuickWindow *window = mainWindow();
    if (!window)
        return;
    // The on-top hint is set and cleared to re-apply the window's flags before activation. This is
    // skipped when the hint is already set, since clearing it would drop it.
    if (!(window->flags() & Qt::WindowStaysOnTopHint)) {
        window->setFlag(Qt::WindowStaysOnTopHint, true);
        window->setFlag(Qt::WindowStaysOnTopHint, false);
    }
    window->requestActivate();
}

// Null when QML failed to load or the first root object is not a window.
QQuickWindow *Application::mainWindow() const
{
    const QList<QObject *> roots = m_engine.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
}

// Calls a QML method by name with no arguments; a missing window or method is only logged.
void Application::invokeQmlMethod(const char *name)
{
    QQuickWindow *window = mainWindow();
    if (!window) {
        Log::critical(this) << "Cannot get parent window";
        return;
    }
    if (!QMetaObject::invokeMethod(window, name))
        Log::critical(this) << QStringLiteral("Cannot invoke method '%1'").arg(QLatin1String(name));
}

// 2 shows the window minimized, 1 leaves it hidden, and any other value shows it normally.
void Application::showMainWindow(int startMinimized)
{
    QQuickWindow *window = mainWindow();
    if (!window)
        return;
    if (startMinimized == 2)
        window->showMinimized();
    else if (startMinimized != 1)
        window->show();
}
