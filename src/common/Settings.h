/*
 * Declares the preferences object that the QML layer reads and writes through properties, each
 * with its own change signal except languageIndex. Each property is backed by a private member
 * with a class default. The fixed port and language tables are static functions, so their order
 * stays the same for the index-based properties. Credentials pass through CredentialCipher between
 * memory and the store, and network interfaces are kept only so that MTU changes can be applied to
 * them.
 */
#pragma once

#include "api/Server.h"
#include "common/CredentialCipher.h"
#include "vpn/NetworkInterface.h"

#include <QObject>
#include <QSettings>
#include <QStringList>
#include <QUrl>
#include <QVector>

// Every user preference of the client, its fixed vocabularies (languages, ports, protocols) and
// the persistent store behind them. Setters change memory only; saveGeneralSettings writes.
class Settings : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userNameChanged)
    Q_PROPERTY(QStringList allowedTcpPortsList READ allowedTcpPortsList CONSTANT)
    Q_PROPERTY(QStringList allowedUdpPortsList READ allowedUdpPortsList CONSTANT)
    Q_PROPERTY(QStringList languageList READ languageList CONSTANT)
    Q_PROPERTY(bool allowAccessToLocalDevices READ allowAccessToLocalDevices WRITE setAllowAccessToLocalDevices NOTIFY
            allowAccessToLocalDevicesChanged)
    Q_PROPERTY(bool autoReconnectionOnError READ autoReconnectionOnError WRITE setAutoReconnectionOnError NOTIFY
            autoReconnectionOnErrorChanged)
    Q_PROPERTY(bool autoUpdateEnabled READ autoUpdateEnabled WRITE setAutoUpdateEnabled NOTIFY autoUpdateEnabledChanged)
    Q_PROPERTY(bool connectToLastLocation READ connectToLastLocation WRITE setConnectToLastLocation NOTIFY
            connectToLastLocationChanged)
    Q_PROPERTY(bool ipv6Enabled READ ipv6Enabled WRITE setIpv6Enabled NOTIFY ipv6EnabledChanged)
    Q_PROPERTY(bool killswitchEnabled READ killswitchEnabled WRITE setKillswitchEnabled NOTIFY killswitchEnabledChanged)
    Q_PROPERTY(bool showNotifications READ showNotifications WRITE setShowNotifications NOTIFY showNotificationsChanged)
    Q_PROPERTY(
        bool launchAppOnStartup READ launchAppOnStartup WRITE setLaunchAppOnStartup NOTIFY launchAppOnStartupChanged)
    // Follows language, so it shares its change signal.
    Q_PROPERTY(int languageIndex READ languageIndex WRITE setLanguageIndex NOTIFY languageChanged)
    Q_PROPERTY(int mtuSize READ mtuSize WRITE setMtuSize NOTIFY mtuSizeChanged)
    Q_PROPERTY(int networkProtocol READ networkProtocol WRITE setNetworkProtocol NOTIFY networkProtocolChanged)
    Q_PROPERTY(int startMinimized READ startMinimized WRITE setStartMinimized NOTIFY startMinimizedChanged)
    Q_PROPERTY(int tcpPortIndex READ tcpPortIndex WRITE setTcpPortIndex NOTIFY tcpPortIndexChanged)
    Q_PROPERTY(int udpPortIndex READ udpPortIndex WRITE setUdpPortIndex NOTIFY udpPortIndexChanged)
    Q_PROPERTY(QUrl themeditorLastOpenedUrl READ themeditorLastOpenedUrl WRITE setThemeditorLastOpenedUrl NOTIFY
            themeditorLastOpenedUrlChanged)

public:
    // networkProtocol stores these as plain ints, so the values must stay stable. currentPort maps
    // UDP and TCP through the index tables and the other two to fixed ports.
    enum Protocol { ProtocolUdp = 0, ProtocolTcp = 1, ProtocolStealth = 2, ProtocolWireGuard = 3 };
    Q_ENUM(Protocol)

    // The process-wide instance, created on first use.
    static Settings *instance();

    // Reads the store; the process uses instance(), tests build their own.
    explicit Settings(QObject *parent = nullptr);

    // tcpPortIndex and udpPortIndex are positions in these tables; index 0 of the TCP table is
    // port 0, the automatic choice.
    static const QVector<quint16> &tcpPorts();
    static const QVector<quint16> &udpPorts();

    // Getters return the value in memory; nothing is read from the store again after construction.
    QString language() const { return m_language; }
    void setLanguage(const QString &language);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    QString userName() const { return m_userName; }
    void setUserName(const QString &userName);

    // Display lists for the QML choosers, in the same order as the index properties.
    QStringList allowedTcpPortsList() const;
    QStringList allowedUdpPortsList() const;
    QStringList languageList() const;

    bool allowAccessToLocalDevices() const { return m_allowAccessToLocalDevices; }
    void setAllowAccessToLocalDevices(bool allow);
    bool autoReconnectionOnError() const { return m_autoReconnectionOnError; }
    void setAutoReconnectionOnError(bool reconnect);
    bool autoUpdateEnabled() const { return m_autoUpdateEnabled; }
    void setAutoUpdateEnabled(bool enabled);
    bool connectToLastLocation() const { return m_connectToLastLocation; }
    void setConnectToLastLocation(bool connect);
    bool ipv6Enabled() const { return m_ipv6Enabled; }
    void setIpv6Enabled(bool enabled);
    bool killswitchEnabled() const { return m_killswitchEnabled; }
    void setKillswitchEnabled(bool enabled);
    bool showNotifications() const { return m_showNotifications; }
    void setShowNotifications(bool show);
    // Backed by the system auto-start state, not by a member.
    bool launchAppOnStartup() const;
    void setLaunchAppOnStartup(bool launch);

    // The position of the current language in the fixed list, or 0 when none matches.
    int languageIndex() const;
    void setLanguageIndex(int index);
    int mtuSize() const { return m_mtuSize; }
    void setMtuSize(int mtuSize);
    int networkProtocol() const { return m_networkProtocol; }
    void setNetworkProtocol(int protocol);
    int startMinimized() const { return m_startMinimized; }
    void setStartMinimized(int mode);
    int tcpPortIndex() const { return m_tcpPortIndex; }
    void setTcpPortIndex(int index);
    int udpPortIndex() const { return m_udpPortIndex; }
    void setUdpPortIndex(int index);

    QUrl themeditorLastOpenedUrl() const { return m_themeditorLastOpenedUrl; }
    void setThemeditorLastOpenedUrl(const QUrl &url);

    Q_INVOKABLE QString fileName() const;
    Q_INVOKABLE bool isWritable() const;
    // True only when both the user name and the password contain text other than whitespace.
    Q_INVOKABLE bool vaildCredentials() const;
    // A fixed value; Utils::setInterfaceMtu uses the same 1500 when it is given 0 or less.
    Q_INVOKABLE int defaultMtuSize() const { return 1500; }
    Q_INVOKABLE QString osName() const;
    Q_INVOKABLE QString titleName() const;
    // Sets the id, then writes the whole general group.
    Q_INVOKABLE void saveCurrentServerId(const QString &id);
    Q_INVOKABLE void saveGeneralSettings();
    Q_INVOKABLE void saveThemeditorSettings();

    // Cleared at load when the stored id fails validation.
    QString currentServerId() const { return m_currentServerId; }
    QStringList favorites() const { return m_favorites; }
    void storeFavorite(const QString &id, bool favorite);

    // Identifiers of the recent servers, oldest first.
    QStringList recentServers() const;
    // Keeps the last three distinct identifiers.
    void saveRecentServers(const QStringList &ids);
    // The servers of the list whose id is stored, in stored order.
    Servers loadRecentServers(const Servers &all) const;
    // Collects the ids and hands them to the string-list overload, which applies the same limit of
    // three.
    void saveRecentServers(const Servers &recent);

    quint16 currentPort() const;
    QString currentPortText() const;
    bool isAutoPort() const;
    // The TCP table without port 0.
    QVector<quint16> tcpPortsWithoutAuto() const;

    // Must be called before setMtuSize for a size change to reach any interface.
    void setNetworkInterfaces(const NetworkInterfaces &interfaces);

signals:
    void languageChanged(const QString &language);
    void passwordChanged();
    void userNameChanged();
    void allowAccessToLocalDevicesChanged(bool allow);
    void autoReconnectionOnErrorChanged(bool reconnect);
    void autoUpdateEnabledChanged(bool enabled);
    void connectToLastLocationChanged(bool connect);
    void ipv6EnabledChanged(bool enabled);
    void killswitchEnabledChanged(bool enabled);
    void showNotificationsChanged(bool show);
    void launchAppOnStartupChanged(bool launch);
    void mtuSizeChanged(int mtuSize);
    void networkProtocolChanged(int protocol);
    void startMinimizedChanged(int mode);
    void tcpPortIndexChanged(int index);
    void udpPortIndexChanged(int index);
    void themeditorLastOpenedUrlChanged(const QUrl &url);

private:
    // name is what the user sees; code is what is stored and compared.
    struct Language {
        QString name;
        QString code;
    };
    static const QVector<Language> &languages();

    void loadGeneralSettings();
    void loadThemeditorSettings();
    QString decryptStored(const QString &key);

    QSettings m_store;
    // Its key is set in the constructor before any credential is decrypted.
    CredentialCipher m_cipher;
    NetworkInterfaces m_networkInterfaces;

    bool m_allowAccessToLocalDevices = true;
    bool m_autoReconnectionOnError = true;
    bool m_autoUpdateEnabled = true;
    bool m_connectToLastLocation = false;
    QString m_currentServerId;
    bool m_ipv6Enabled = false;
    bool m_killswitchEnabled = true;
    QString m_language;
    // Stays 0 until a size is chosen; applying 0 to an interface sets 1500.
    int m_mtuSize = 0;
    // The constructor overwrites this with WireGuard where WireGuard is supported.
    int m_networkProtocol = ProtocolUdp;
    QString m_password;
    bool m_showNotifications = true;
    // Stored and emitted as a plain int; this class gives its values no meaning.
    int m_startMinimized = 0;
    QString m_userName;
    // Indexes into tcpPorts and udpPorts, kept in range by the setters.
    int m_tcpPortIndex = 0;
    int m_udpPortIndex = 0;
    // Written to the store only by storeFavorite, not by saveGeneralSettings.
    QStringList m_favorites;
    // Holds a folder URL rather than a file after setThemeditorLastOpenedUrl runs.
    QUrl m_themeditorLastOpenedUrl;
};
