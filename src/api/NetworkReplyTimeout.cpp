/*
 * Gives a network reply a one-shot time limit: a timer on an object parented to the reply closes
 * the reply if it is still running when the time is up. A reply that is already finished when the
 * object is created gets no timer.
 */
#include "api/NetworkReplyTimeout.h"

#include "common/Log.h"

#include <QNetworkReply>
#include <QTimerEvent>

NetworkReplyTimeout::NetworkReplyTimeout(QNetworkReply *reply, int timeoutMs)
    : QObject(reply)
{
    setObjectName(QStringLiteral("ReplyTimeout"));
    if (reply && reply->isRunning())
        m_timer.start(timeoutMs, this);
}

void NetworkReplyTimeout::timerEvent(QTimerEvent *event)
{
    // Timer events not from this timer are passed to the base class.
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // Stopping the timer at once makes the cancellation fire only once.
    m_timer.stop();
    auto *reply = qobject_cast<QNetworkReply *>(parent());
    if (!reply) {
        Log::warning(this) << "Reply doesn't exists";
        return;
    }
    if (reply->isRunning()) {
        // Closing aborts the request: the reply finishes with OperationCanceledError.
        reply->close();
        Log::info(this) << QStringLiteral("Request '%1', cancelled by timer").arg(reply->url().toString());
    }
}
