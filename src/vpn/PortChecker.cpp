/*
 * Probes several ports of one host in parallel. The constructor makes one TcpConnection per port,
 * start dials them all and arms a single-shot timer, and each accepting connection is relayed as
 * portIsAvailable. The first success stops the timer, so timeout is emitted only when no port
 * answered in time. With stopAtFirst, every connection is released after the first report.
 */
#include "vpn/PortChecker.h"

#include "common/Log.h"
#include "vpn/TcpConnection.h"

#include <QStringList>
#include <QTimer>

PortChecker::PortChecker(const QString &host, const QList<quint16> &ports, int timeoutSeconds, QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
    , m_timeoutSeconds(timeoutSeconds)
{
    setObjectName(QStringLiteral("PortChecker"));
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &PortChecker::onTimeout);

    QStringList portTexts;
    for (const quint16 port : ports) {
        auto *connection = new TcpConnection(host, port, this);
        connect(connection, &TcpConnection::portIsAvailable, this, &PortChecker::onPortIsAvailable);
        m_connections << connection;
        portTexts << QString::number(port);
    }
    // Used only for logging; ports 443 and 80 log as "443, 80".
    m_portsText = portTexts.join(QStringLiteral(", "));
}

void PortChecker::start(bool stopAtFirst)
{
    m_stopAtFirst = stopAtFirst;
    m_found = false;
    Log::info(this) << QStringLiteral("Checking: %1").arg(m_portsText);
    for (TcpConnection *connection : qAsConst(m_connections))
        connection->connectToHost();
    // A timeout of 5 seconds arms a 5000 ms timer.
    m_timer->start(m_timeoutSeconds * 1000);
}

void PortChecker::onPortIsAvailable(quint16 port)
{
    // Successes after the first are dropped only in stopAtFirst mode; otherwise each accepting
    // port is reported.
    if (m_stopAtFirst && m_found)
        return;

    Log::info(this) << QStringLiteral("Port '%1' is available").arg(port);
    emit portIsAvailable(port);
    m_timer->stop();
    m_found = true;
    if (m_stopAtFirst)
        releaseConnections();
}

void PortChecker::onTimeout()
{
    if (m_found)
        return;
    Log::info(this) << "Timeout";
    emit timeout();
}

void PortChecker::releaseConnections()
{
    // The reporting connection is still inside its own signal, so none is deleted at once.
    for (TcpConnection *connection : qAsConst(m_connections))
        connection->deleteLater();
    // With the list emptied, a later start dials no ports and only the timer runs.
    m_connections.clear();
}
