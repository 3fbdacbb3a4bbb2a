/*
 * Tracks one program that the service runs for the client. start sends a start command through the
 * controller and marks the state Starting. Each processOutput line is parsed; if it carries this
 * object's name, it moves the state and emits started, error or finished.
 */
#include "service/ServiceProcess.h"

#include "common/Utils.h"
#include "service/ServiceController.h"
#include "service/ServiceStatusLine.h"

ServiceProcess::ServiceProcess(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
    setObjectName(name);
    // Only a controller existing now is subscribed to; without one, commands and results are
    // silently dropped.
    if (ServiceController *controller = ServiceController::instance())
        connect(controller, &ServiceController::processOutput, this, &ServiceProcess::onProcessOutput);
}

void ServiceProcess::start(const QStringList &arguments)
{
    QStringList quoted;
    for (const QString &argument : arguments)
        quoted << Utils::quoted(argument);
    // Example: the list {path, "enable"} becomes "start: " followed by each element passed through
    // Utils::quoted and joined by single spaces.
    start(QStringLiteral("start: %1").arg(quoted.join(QLatin1Char(' '))));
}

void ServiceProcess::start(const QString &command)
{
    m_state = Starting;
    if (ServiceController *controller = ServiceController::instance())
        controller->sendCommand(command);
}

void ServiceProcess::stop(const QString &command)
{
    if (ServiceController *controller = ServiceController::instance())
        controller->sendCommand(command);
}

void ServiceProcess::onProcessOutput(const QString &output)
{
    const ServiceStatusLine status = ServiceStatusLine::parse(output);
    if (status.kind == ServiceStatusLine::Kind::None || status.processName != m_name)
        return;
    if (status.kind == ServiceStatusLine::Kind::Finished) {
        m_state = NotRunning;
        emit finished(static_cast<int>(status.code));
    } else if (status.code != 0) {
        m_state = NotRunning;
        emit error(static_cast<int>(status.code));
    } else {
        m_state = Running;
        emit started();
    }
}
