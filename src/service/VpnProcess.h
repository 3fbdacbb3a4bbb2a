#pragma once

#include "service/ServiceProcess.h"

// A tunnel program run by keelhaven that can also be stopped or killed by its name.
class VpnProcess : public ServiceProcess {
    Q_OBJECT

public:
    explicit VpnProcess(const QString &name, QObject *parent = nullptr);

    // Ends every process of this name, also one left over from an earlier run; the state follows the service.
    void kill();

public slots:
    void stop(const QString &command) override;
};
