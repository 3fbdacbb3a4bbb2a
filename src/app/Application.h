/*
 * Declares the object main builds once the single-instance and tray checks pass; it owns the QML
 * engine, translator, tray, service controller and update subsystem. Invokable methods answer
 * platform and layout questions from QML, while the public slots take tray actions, connection
 * state changes and messages from later-started instances. main must call startupCheck right after
 * construction and only then connect the instance messages.
 */
#pragma once

#include <QObject>
#include <QQmlApplicationEngine>
#include <QTranslator>

#include "core/ConnectionState.h"
#include "vpn/OpenVpnNetworkInterfaces.h"

class QQuickWindow;
class SystemTray;
class ServiceController;
class Update;

// Owns every subsystem of the client, publishes them to QML and glues them together.
class Application : public QObject {
    Q_OBJECT

public:
    explicit Application(QObject *parent = nullptr);
    ~Application() override;

    // main calls this once, right after construction; false makes main show the critical error box
    // and exit with -1.
    bool startupCheck();
    void reportCriticalError(const QString &text);

    // Static because main passes it to setupScaleFactor before any Qt object, this one included,
    // exists.
    static constexpr int windowHeightValue = 650;
    static bool themeEditorModeValue();

    Q_INVOKABLE QString applicationDirPath() const;
    Q_INVOKABLE bool desktopSessionUbuntu() const;
    Q_INVOKABLE bool runningOnLinux() const;
    Q_INVOKABLE bool runningOnMacOS() const { return false; }
    Q_INVOKABLE bool runningOnWindows() const;
    Q_INVOKABLE bool themeEditorMode() const { return themeEditorModeValue(); }
    Q_INVOKABLE bool wireGuardIsSupported() const;
    Q_INVOKABLE int windowHeight() const { return windowHeightValue; }
    Q_INVOKABLE void scheduleMinimizedMessage();

public slots:
    void messageReceived(const QString &message);
    void onConnectDisconnectActionClicked();
    void onConnectionStateChanged(ConnectionState::Id connectionStateId);
    void onExitActionClicked();
    void onSettingsActionClicked();
    void onShowMinimizedMessage();
    void newVersionIsAvailable(const QString &newVersion);
    void onInitialConnectionStatusChanged();
    void onLanguageChanged(const QString &language);
    void onTriggeredClicked();

private:
    void logStartBanner();
    QQuickWindow *mainWindow() const;
    void invokeQmlMethod(const char *name);
    void showMainWindow(int startMinimized);
    void updateTrayEntry(ConnectionState::Id id);

    // Members are destroyed in reverse order, so the translator and engine go before these
    // interfaces.
    OpenVpnNetworkInterfaces m_interfaces;
    QQmlApplicationEngine m_engine;
    QTranslator m_translator;
    // Raw pointers that stay null until created.
    ServiceController *m_serviceController = nullptr;
    Update *m_update = nullptr;
    SystemTray *m_systemTray = nullptr;
    int m_lastTrayState = ConnectionState::Unknown;
    bool m_serviceRunning = false;
    bool m_serviceError = false;
    bool m_initialStepDone = false;
};
