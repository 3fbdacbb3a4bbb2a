#pragma once

#include <QObject>
#include <QString>

// Probes one address with a single ICMP echo request and reports the round-trip time once.
class PingWin : public QObject {
    Q_OBJECT

public:
    explicit PingWin(QObject *parent = nullptr);
    ~PingWin() override;

    // Returns at once; the result arrives as finished(). Failures to start may report before it returns.
    void ping(const QString &address, int timeoutMs);

public slots:
    void kill();

signals:
    void finished(bool success, unsigned int value);

private slots:
    void callBackFinished(bool success, unsigned int value);
};
