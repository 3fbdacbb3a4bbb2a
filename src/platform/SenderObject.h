#pragma once

#include <QObject>

// Carries the outcome of one ICMP echo request to its probe, exactly once: a request that ends without a
// result reports failure when its sender object is destroyed.
class SenderObject : public QObject {
    Q_OBJECT

public:
    explicit SenderObject(QObject *parent = nullptr);
    ~SenderObject() override;

    bool hasEmitted() const;
    // A round-trip time of 0 ms or less counts as failure.
    void report(qint64 roundTripMs);

signals:
    void finished(bool success, unsigned int value);

private:
    bool m_emitted = false;
};
