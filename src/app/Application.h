#pragma once

#include <QObject>
#include <QQmlApplicationEngine>
#include <QTranslator>

class QQuickWindow;
class Update;

// Owns every subsystem of the client, publishes them to QML and glues them together.
class Application : public QObject {
    Q_OBJECT

public:
    explicit Application(QObject *parent = nullptr);
    ~Application() override;

    bool startupCheck();
    void reportCriticalError(const QString &text);

    static constexpr int windowHeightValue = 650;
    static bool themeEditorModeValue();

    Q_INVOKABLE QString applicationDirPath() const;
    Q_INVOKABLE bool desktopSessionUbuntu() const;
    Q_INVOKABLE bool runningOnLinux() const { return false; }
    Q_INVOKABLE bool runningOnMacOS() const { return false; }
    Q_INVOKABLE bool runningOnWindows() const { return true; }
    Q_INVOKABLE bool themeEditorMode() const { return themeEditorModeValue(); }
    Q_INVOKABLE bool wireGuardIsSupported() const;
    Q_INVOKABLE int windowHeight() const { return windowHeightValue; }

public slots:
    void messageReceived(const QString &message);
    void newVersionIsAvailable(const QString &newVersion);
    void onInitialConnectionStatusChanged();
    void onLanguageChanged(const QString &language);
    void onTriggeredClicked();

private:
    void logStartBanner();
    QQuickWindow *mainWindow() const;
    void invokeQmlMethod(const char *name);
    void showMainWindow(int startMinimized);

    QQmlApplicationEngine m_engine;
    QTranslator m_translator;
    Update *m_update = nullptr;
    bool m_initialStepDone = false;
};
