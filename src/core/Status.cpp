/*
 * Keeps the DNS and killswitch flags in a native user-scope settings store, loads them once in the
 * constructor, and writes both back with an immediate sync whenever either setter changes a value.
 */
#include "core/Status.h"

#include "common/Log.h"

#include <QSettings>

namespace {
const QString group = QStringLiteral("Protection");
const QString dnsKey = QStringLiteral("dnsActivated");
const QString killswitchKey = QStringLiteral("killswitchActivated");
} // namespace

Status::Status(QObject *parent)
    : QObject(parent)
    , m_store(new QSettings(
          QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("VPN"), QStringLiteral("Status"), this))
{
    setObjectName(QStringLiteral("Status"));
    // On a read error nothing is loaded and both flags keep their false defaults.
    if (m_store->status() != QSettings::NoError) {
        Log::warning(this) << "Cannot read protection status from " << m_store->fileName();
        return;
    }
    m_store->beginGroup(group);
    m_dnsActivated = m_store->value(dnsKey, false).toBool();
    m_killswitchActivated = m_store->value(killswitchKey, false).toBool();
    m_store->endGroup();
}

void Status::setDnsActivated(bool activated)
{
    // An unchanged value returns early, so repeated calls cause no disk write.
    if (m_dnsActivated == activated)
        return;
    m_dnsActivated = activated;
    store();
}

void Status::setKillswitchActivated(bool activated)
{
    if (m_killswitchActivated == activated)
        return;
    m_killswitchActivated = activated;
    store();
}

void Status::clear()
{
    // Removes every key of the store, not just the Protection group, while the in-memory flags
    // keep their values.
    m_store->clear();
    m_store->sync();
}

void Status::store()
{
    m_store->beginGroup(group);
    m_store->setValue(dnsKey, m_dnsActivated);
    m_store->setValue(killswitchKey, m_killswitchActivated);
    m_store->endGroup();
    m_store->sync();
}
