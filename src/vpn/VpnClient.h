#pragma once

#include "core/ConnectionState.h"
#include "vpn/ConnectionStatistics.h"
#include "vpn/VpnConnectionData.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QTemporaryFile;
class ServiceProcess;

// Common base of the tunnel clients: connection data, state rule, counters and the configuration file.
class VpnClient : public QObject {
    Q_OBJECT

public:
    explicit VpnClient(QObject *parent = nullptr);
    ~VpnClient() override;

    ConnectionState::Id state() const { return m_state; }

    QString vpnLogFilePath() const;
    bool isProgramRunning() const;

    static QString formatBytes(quint64 bytes);
    // Every line followed by CR LF replaces each "<ADDITIONAL_DATA>" of text.
    static void insertAdditionalData(const QStringList &lines, QString &text);

public slots:
    virtual bool connectToServer() = 0;
    virtual bool disconnectFromServer() = 0;
    virtual void setConnectionData(const VpnConnectionData &data);
    virtual bool supportsKillSwitch() const;
    virtual QString processName() const = 0;
    virtual QString configTemplatePath() const = 0;
    virtual void editConfig(QString &text);
    virtual bool prepareConfig();
    virtual QString configFilePath() const;
    virtual QString programPath() const = 0;

signals:
    void connectionStateChanged(ConnectionState::Id connectionStateId, const QString &additionalData, bool critical,
        const QString &errorDescription);
    void byteCountChanged(quint64 receive, quint64 send);
    void assignedInternalIp(const QString &ip);
    void dnsServerAddressesPushed(const QString &dnsServerIpv4Address, const QString &dnsServerIpv6Address);

protected:
    void setState(ConnectionState::Id state, const QString &additionalData, bool critical);
    // Logs why a start cannot begin and reports it as Error; returns false for the caller to pass on.
    bool refuseStart(const QString &errorText);
    void setStatistics(const ConnectionStatistics &statistics);
    void setIpv6Binding();
    void deleteConfigFile();
    // The end of the tunnel program: Disconnected ("CrashExit" on a non-zero code), then Reconnecting
    // when the user did not stop it and reconnection is on.
    void handleTunnelProgramEnd(int exitCode);

    VpnConnectionData m_data;
    ConnectionStatistics m_statistics;
    QTemporaryFile *m_configFile = nullptr;
    ConnectionState::Id m_state = ConnectionState::Disconnected;
    ServiceProcess *m_nicbinderProcess;
    QString m_errorText; // text for the next Disconnected or Error state
    bool m_destroying = false;
    bool m_stopping = false;
};
