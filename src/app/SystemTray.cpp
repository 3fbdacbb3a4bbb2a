/*
 * Runs the tray icon: a menu with connect, settings and exit entries whose clicks are forwarded as
 * signals, and an icon that is grey, colour or flashing between both once a second. Without a
 * system tray the constructor returns early, every pointer stays null and each public setter then
 * does nothing. The connect entry's text and state come only from setConnectAction; retranslate
 * sets the other two.
 */
#include "app/SystemTray.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QTimer>

namespace {
const int flashingIntervalMs = 1000;
const int messageDurationMs = 10000;

// Which picture the next flash shows; the first flash of the process is grey.
bool &showGreyOnNextFlash()
{
    // A function-level static, so every SystemTray in the process shares the flash phase.
    static bool grey = true;
    return grey;
}
} // namespace

SystemTray::SystemTray(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("SystemTray"));
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;

    m_flashingTimer = new QTimer(this);
    m_flashingTimer->setInterval(flashingIntervalMs);
    connect(m_flashingTimer, &QTimer::timeout, this, &SystemTray::onFlashingTimerTimeout);

    // Both icons come from the same picture, the grey one through greyImage.
    const QImage colour(QStringLiteral(":/resources/icons/app/app.png"));
    m_colourIcon = QIcon(QPixmap::fromImage(colour));
    m_greyIcon = QIcon(QPixmap::fromImage(greyImage(colour)));

    m_connectAction = new QAction(this);
    m_settingsAction = new QAction(this);
    m_exitAction = new QAction(this);
    connect(m_connectAction, &QAction::triggered, this, &SystemTray::onConnectDisconnectActionClicked);
    connect(m_settingsAction, &QAction::triggered, this, &SystemTray::onSettingsActionClicked);
    connect(m_exitAction, &QAction::triggered, this, &SystemTray::onExitActionClicked);
    retranslate();

    // Deleted by the destructor, since nothing else owns it.
    m_menu = new QMenu;
    m_menu->addAction(m_connectAction);
    m_menu->addAction(m_settingsAction);
    m_menu->addSeparator();
    m_menu->addAction(m_exitAction);

    m_trayIcon = new QSystemTrayIcon(this);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &SystemTray::onSystemTrayIconActivated);
    m_trayIcon->setContextMenu(m_menu);
    // Starts grey until a mode is set.
    m_trayIcon->setIcon(m_greyIcon);
    m_trayIcon->show();
}

SystemTray::~SystemTray()
{
    delete m_menu;
}

QImage SystemTray::greyImage(const QImage &colour)
{
    QImage image = colour.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            // Weights 11, 16 and 5 sum to 32, so the shift divides by 32: white gives 8160 >> 5 =
            // 255.
            const int grey = (11 * qRed(pixel) + 16 * qGreen(pixel) + 5 * qBlue(pixel)) >> 5;
            // Alpha is cut to a third, so opaque 255 becomes 85.
            line[x] = qRgba(grey, grey, grey, qAlpha(pixel) / 3);
        }
    }
    return image;
}

void SystemTray::setConnectAction(const QString &text, bool enabled)
{
    if (!m_connectAction)
        return;
    m_connectAction->setText(text);
    m_connectAction->setEnabled(enabled);
}

void SystemTray::setIconMode(int mode)
{
    if (!m_trayIcon)
        return;
    // The icon only changes on the first tick, one second later.
    if (mode == FlashingIcon) {
        m_flashingTimer->start();
        return;
    }
    m_flashingTimer->stop();
    // Any mode other than ColourIcon, unknown values included, shows grey.
    m_trayIcon->setIcon(mode == ColourIcon ? m_colourIcon : m_greyIcon);
}

void SystemTray::retranslate()
{
    if (!m_settingsAction)
        return;
    m_settingsAction->setText(tr("Settings"));
    m_exitAction->setText(tr("Exit"));
}

void SystemTray::reduceToExit()
{
    if (!m_menu)
        return;
    // The actions have this object as parent, so clearing the menu removes them without deleting
    // them.
    m_menu->clear();
    m_menu->addAction(m_exitAction);
}

void SystemTray::setMenuEnabled(bool enabled)
{
    if (m_menu)
        m_menu->setEnabled(enabled);
}

void SystemTray::setToolTip(const QString &text)
{
    if (m_trayIcon)
        m_trayIcon->setToolTip(text);
}

void SystemTray::showMessage(const QString &title, const QString &text)
{
    // Empty text shows no message.
    if (m_trayIcon && !text.isEmpty())
        m_trayIcon->showMessage(title, text, QSystemTrayIcon::Information, messageDurationMs);
}

void SystemTray::onConnectDisconnectActionClicked()
{
    emit connectDisconnectActionClicked();
}

void SystemTray::onSettingsActionClicked()
{
    emit settingsActionClicked();
}

void SystemTray::onExitActionClicked()
{
    emit exitActionClicked();
}

void SystemTray::onSystemTrayIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    // m_menu is not checked for null here; the slot is only connected once the menu exists.
    if (!m_menu->isEnabled())
        return;
    if (reason == QSystemTrayIcon::Context) {
        if (m_menu->isVisible())
            m_menu->popup(QCursor::pos());
        else
            m_menu->hide();
    } else if (reason == QSystemTrayIcon::Trigger) {
        // Application's onTriggeredClicked slot takes this.
        emit triggeredClicked();
    }
}

void SystemTray::onFlashingTimerTimeout()
{
    bool &grey = showGreyOnNextFlash();
    // Shows the current phase, then flips it for the next tick.
    m_trayIcon->setIcon(grey ? m_greyIcon : m_colourIcon);
    grey = !grey;
}
