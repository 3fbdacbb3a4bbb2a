#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QTimer;
class TcpConnection;

// Dials every port of a list at once and reports the ports that accept, or a time-out.
class PortChecker : public QObject {
    Q_OBJECT

public:
    PortChecker(const QString &host, const QList<quint16> &ports, int timeoutSeconds, QObject *parent = nullptr);

    void start(bool stopAtFirst);

signals:
    void portIsAvailable(quint16 port);
    void timeout();

private slots:
    void onPortIsAvailable(quint16 port);
    void onTimeout();

private:
    void releaseConnections();

    QList<TcpConnection *> m_connections;
    QTimer *m_timer;
    bool m_stopAtFirst = false;
    bool m_found = false;
    int m_timeoutSeconds;
    QString m_portsText;
};
