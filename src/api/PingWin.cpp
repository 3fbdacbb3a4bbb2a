/*
 * Probes one IPv4 address. The address is checked, then a SenderObject whose finished signal is
 * relayed as this object's finished is handed to the platform echo call, which takes ownership.
 */
#include "api/PingWin.h"

#include "common/Log.h"
#include "platform/IcmpEcho.h"
#include "platform/SenderObject.h"

#include <QHostAddress>

#include <memory>

PingWin::PingWin(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("Pinger"));
}

PingWin::~PingWin()
{
    kill();
}

void PingWin::ping(const QString &address, int timeoutMs)
{
    QHostAddress target;
    // Anything that is not IPv4, including IPv6 and host names, fails at once with value 0,
    // emitted before ping returns.
    if (!target.setAddress(address) || target.protocol() != QAbstractSocket::IPv4Protocol) {
        Log::warning(this) << "Not an IPv4 address: " << address;
        emit finished(false, 0);
        return;
    }
    auto sender = std::make_unique<SenderObject>();
    connect(sender.get(), &SenderObject::finished, this, &PingWin::callBackFinished);
    Platform::sendIcmpEcho(target, timeoutMs, std::move(sender));
}

// Detaches every receiver of finished, so a result that arrives later reaches no one; the
// destructor relies on this.
void PingWin::kill()
{
    disconnect(this, &PingWin::finished, nullptr, nullptr);
}

void PingWin::callBackFinished(bool success, unsigned int value)
{
    emit finished(success, value);
}
