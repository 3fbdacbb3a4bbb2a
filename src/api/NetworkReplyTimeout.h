#pragma once

#include <QBasicTimer>
#include <QObject>

class QNetworkReply;

// Cancels its parent reply when it runs longer than the time-out; dies with the reply.
class NetworkReplyTimeout : public QObject {
    Q_OBJECT

public:
    NetworkReplyTimeout(QNetworkReply *reply, int timeoutMs);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    QBasicTimer m_timer;
};
