#pragma once

#include "service/VpnProcess.h"
#include "vpn/Stunnel.h"
#include "vpn/TcpServer.h"
#include "vpn/VpnClient.h"

#include <QTimer>

// Tunnel client for OpenVPN over UDP, TCP and Stealth, driven through OpenVPN's management interface.
class OpenVpnClient : public VpnClient {
    Q_OBJECT

public:
    static constexpr quint16 defaultManagementPort = 61973;
    static constexpr int defaultSigTermTimeout = 3000;

    // The port (0 picks a free one) and the time-out are fixed in the product; tests shorten them.
    explicit OpenVpnClient(QObject *parent = nullptr, quint16 managementPort = defaultManagementPort,
        int sigTermTimeout = defaultSigTermTimeout);
    ~OpenVpnClient() override;

    // Who may speak on the management connection; by default only a process with the service's rights.
    void setManagementPeerCheck(const TcpServer::PeerCheck &check);

    bool connectToServer() override;
    bool disconnectFromServer() override;
    bool supportsKillSwitch() const override;
    QString processName() const override;
    QString configTemplatePath() const override;
    void editConfig(QString &text) override;
    QString programPath() const override;

public slots:
    void onOpenVpnProcessFinished(int exitCode);
    void onOpenVpnProcessStarted();
    void onReadyReadDataFromManagementInterface();
    void onStunnelStarted(bool success);
    void openVpnStateSigTermHandlerTimerEvent();

private:
    void startOpenVpn();
    void stop();
    void sendCommand(const QString &command);
    // True when the line is used up and not to be searched for counters.
    bool handleManagementLine(const QString &line);
    void readPushedDnsServers(const QString &line);
    bool readAssignedIp(const QString &line);
    void readByteCount(const QString &line);

    const QString m_connectedState = QStringLiteral("CONNECTED,SUCCESS");
    const QString m_exitingState = QStringLiteral("EXITING,SIGTERM");
    const QString m_name = QStringLiteral("openvpn");
    const QString m_managementAddress = QStringLiteral("127.0.0.1");
    quint16 m_managementPort;
    const QString m_managementPrefix = QStringLiteral("Management: ");
    VpnProcess m_openVpnProcess;
    QTimer m_sigTermTimer;
    QString m_internalIp;
    Stunnel m_stunnel;
    TcpServer m_managementServer;
};
