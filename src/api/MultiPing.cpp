#include "api/MultiPing.h"

#include "api/PingWin.h"

#include <algorithm>
#include <utility>

MultiPing::MultiPing(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("MultiPing"));
}

void MultiPing::setTimeout(int milliseconds)
{
    m_timeoutMs = milliseconds;
}

void MultiPing::sendRequest(const QStringList &list)
{
    m_results.clear();
    // Every probe joins the batch before any is sent: a probe that fails at once must not end the batch early.
    QVector<Probe> started;
    for (const QString &address : list)
        started.append({ address, addProbe(address) });
    for (const Probe &probe : qAsConst(started))
        probe.ping->ping(probe.address, m_timeoutMs);
}

void MultiPing::sendRequest(const QString &ip)
{
    addProbe(ip)->ping(ip, m_timeoutMs);
}

PingWin *MultiPing::addProbe(const QString &address)
{
    auto *probe = new PingWin(this);
    m_pending.append({ address, probe });
    connect(probe, &PingWin::finished, this, &MultiPing::onPingFinished);
    return probe;
}

void MultiPing::onPingFinished(bool success, unsigned int value)
{
    auto *probe = qobject_cast<PingWin *>(sender());
    const auto it = std::find_if(
        m_pending.begin(), m_pending.end(), [probe](const Probe &pending) { return pending.ping == probe; });
    if (it == m_pending.end())
        return;
    const QString address = it->address;
    // Out of the batch before anything is emitted, so a receiver may start the next batch at once.
    m_pending.erase(it);
    probe->kill();
    probe->deleteLater();

    const unsigned int result = success ? value : failedValue;
    m_sorted.append({ result, address });
    m_results.append(QStringLiteral("%1:%2").arg(address).arg(result));
    if (!m_pending.isEmpty())
        return;

    QVector<QPair<unsigned int, QString>> sorted = std::exchange(m_sorted, {});
    std::sort(sorted.begin(), sorted.end());
    for (const auto &[measured, ip] : qAsConst(sorted))
        emit requestFinished(ip, measured);
    emit lastRequestFinished(m_results);
}
