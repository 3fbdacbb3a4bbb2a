#pragma once

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

class QAction;
class QMenu;
class QTimer;

// The tray icon with its menu; its look follows the connection state.
class SystemTray : public QObject {
    Q_OBJECT

public:
    enum IconMode {
        GreyIcon = 0,
        ColourIcon = 1,
        FlashingIcon = 2,
    };

    explicit SystemTray(QObject *parent = nullptr);
    ~SystemTray() override;

    void setConnectAction(const QString &text, bool enabled);
    void setIconMode(int mode);
    void retranslate();
    void reduceToExit();
    void setMenuEnabled(bool enabled);
    void setToolTip(const QString &text);
    void showMessage(const QString &title, const QString &text);

    // The colour picture turned grey and faint.
    static QImage greyImage(const QImage &colour);

signals:
    void connectDisconnectActionClicked();
    void settingsActionClicked();
    void exitActionClicked();
    void triggeredClicked();

private slots:
    void onConnectDisconnectActionClicked();
    void onSettingsActionClicked();
    void onExitActionClicked();
    void onSystemTrayIconActivated(QSystemTrayIcon::ActivationReason reason);
    void onFlashingTimerTimeout();

private:
    QAction *m_connectAction = nullptr;
    QAction *m_exitAction = nullptr;
    QAction *m_settingsAction = nullptr;
    QMenu *m_menu = nullptr; // no parent: a menu cannot be a child of a non-widget
    QSystemTrayIcon *m_trayIcon = nullptr;
    QIcon m_colourIcon;
    QIcon m_greyIcon;
    QTimer *m_flashingTimer = nullptr;
};
