#pragma once

#include "service/ServiceProcess.h"

#include <QObject>

// Blocks all traffic outside the tunnel through the kill-switch helper, which the service runs.
class KillSwitch : public QObject {
    Q_OBJECT

public:
    explicit KillSwitch(QObject *parent = nullptr);

    void activate(const QString &vpnInternalIp, const QString &vpnPublicIp, bool allowLocalDevices);
    void disable();
    // What the client last asked for, not what the helper reported.
    bool isActive() const { return m_active; }

    static QString helperPath();

signals:
    void killSwitchFinished(bool ok);

public slots:
    void onKillSwitchProcessStarted();
    void onKillSwitchProcessFinished(int exitCode);

private:
    ServiceProcess m_process;
    bool m_active = false;
};
