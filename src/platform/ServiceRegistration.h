#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace Platform {

// Runs one step of a registration sequence; the caller logs it, and a failed step does not end the sequence.
using ServiceStepRunner = std::function<void(const QString &program, const QStringList &arguments)>;

// Registers the program as a system service that starts with the machine.
void registerService(const QString &serviceName, const QString &programPath, const ServiceStepRunner &runStep);

// Stops the service and removes its registration.
void unregisterService(const QString &serviceName, const ServiceStepRunner &runStep);

} // namespace Platform
