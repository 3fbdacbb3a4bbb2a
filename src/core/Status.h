#pragma once

#include <QObject>

class QSettings;

// Which protections are on right now, kept on disk so a crashed run can be repaired.
class Status : public QObject {
    Q_OBJECT

public:
    explicit Status(QObject *parent = nullptr);

    bool dnsActivated() const { return m_dnsActivated; }
    bool killswitchActivated() const { return m_killswitchActivated; }
    void setDnsActivated(bool activated);
    void setKillswitchActivated(bool activated);
    void clear();

private:
    void store();

    QSettings *m_store;
    bool m_dnsActivated = false;
    bool m_killswitchActivated = false;
};
