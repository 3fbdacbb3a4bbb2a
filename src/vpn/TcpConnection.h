#pragma once

#include <QObject>
#include <QString>

class QTcpSocket;

// One TCP connection attempt that reports the port when the peer accepts.
class TcpConnection : public QObject {
    Q_OBJECT

public:
    TcpConnection(const QString &host, quint16 port, QObject *parent = nullptr);
    ~TcpConnection() override;

    void connectToHost();

signals:
    void portIsAvailable(quint16 port);

private slots:
    void onConnected();

private:
    QString m_host;
    quint16 m_port;
    QTcpSocket *m_socket;
};
