#pragma once

#include "api/Account.h"
#include "service/VpnProcess.h"
#include "vpn/TcpServer.h"
#include "vpn/VpnClient.h"
#include "vpn/WireGuardLogger.h"

// Tunnel client for WireGuard: writes the tunnel configuration and follows the wgtender helper's report lines.
class WireGuardClient : public VpnClient {
    Q_OBJECT

public:
    static constexpr quint16 defaultManagementPort = 61976;
    static constexpr quint16 endpointPort = 55888;

    // The port (0 picks a free one) is fixed in the product; tests choose their own.
    explicit WireGuardClient(QObject *parent = nullptr, quint16 managementPort = defaultManagementPort);
    ~WireGuardClient() override;

    // The account delivered by the backend; its WireGuard data go into the configuration.
    void setAccount(const Account &account);
    // Who may speak on the report connection; by default only a process with the service's rights.
    void setManagementPeerCheck(const TcpServer::PeerCheck &check);

    // Empty when the account is unusable or one of its values would not be a single safe configuration value.
    static QString configText(const Account &account, const QString &server);

    bool connectToServer() override;
    bool disconnectFromServer() override;
    bool supportsKillSwitch() const override;
    QString processName() const override;
    QString configTemplatePath() const override;
    bool prepareConfig() override;
    QString configFilePath() const override;
    QString programPath() const override;

public slots:
    void onReadyReadDataFromManagementInterface();
    void onSocketError(QAbstractSocket::SocketError socketError);
    void onWireGuardLoggerLineReaded(const QString &line);
    void onWireGuardProcessFinished(int exitCode);
    void onWireGuardProcessStarted();

private:
    QString freeConfigPath(const QString &folder) const;
    void stopTunnel();
    // False when the rest of this notification is to be left unread.
    bool handleLine(const QString &line);

    const QString m_name = QStringLiteral("wgtender");
    const QString m_managementAddress = QStringLiteral("127.0.0.1");
    quint16 m_managementPort;
    TcpServer m_managementServer;
    QString m_configPath;
    VpnProcess m_wgProcess;
    QString m_logPath;
    WireGuardLogger m_ringLogger;
    Account m_account;
};
