#pragma once

#include <QObject>
#include <QPair>
#include <QStringList>
#include <QVector>

class PingWin;

// Measures the round-trip time to many addresses at once and reports each batch when its last probe ends.
class MultiPing : public QObject {
    Q_OBJECT

public:
    // The value of a failed probe; it sorts after every real measurement.
    static const unsigned int failedValue = 100000;

    explicit MultiPing(QObject *parent = nullptr);

    // Echo time-out of the probes started from now on.
    void setTimeout(int milliseconds);

public slots:
    void sendRequest(const QStringList &list);
    void sendRequest(const QString &ip);

signals:
    void requestFinished(const QString &ip, unsigned int value);
    void lastRequestFinished(const QStringList &data);

private slots:
    void onPingFinished(bool success, unsigned int value);

private:
    struct Probe {
        QString address;
        PingWin *ping;
    };

    PingWin *addProbe(const QString &address);

    // "%1:%2" items (address, value) in completion order.
    QStringList m_results;
    // (value, address) of the current batch.
    QVector<QPair<unsigned int, QString>> m_sorted;
    QVector<Probe> m_pending;
    int m_timeoutMs = 1000;
};
