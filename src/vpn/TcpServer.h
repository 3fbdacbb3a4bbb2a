#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QTcpServer;
class QTcpSocket;

// Loopback server for one tunnel program connection per start; lines of text go both ways.
class TcpServer : public QObject {
    Q_OBJECT

public:
    // Decides whether the process behind a freshly accepted connection may talk to us.
    using PeerCheck = std::function<bool(const QTcpSocket &socket)>;

    explicit TcpServer(QObject *parent = nullptr);

    // The default check: the peer runs with the privileged service's rights, as the tunnel programs do.
    static bool isPrivilegedPeer(const QTcpSocket &socket);
    void setPeerCheck(const PeerCheck &check);

    bool start(const QString &address, quint16 port);
    quint16 serverPort() const;
    QString readLine();
    qint64 write(const QByteArray &data);
    bool isConnected() const;

signals:
    void readyRead();
    void serverStarted();
    void socketError(QAbstractSocket::SocketError socketError);

private slots:
    void onAcceptError(QAbstractSocket::SocketError socketError);
    void onNewConnection();
    void onReadyRead();
    void onSocketConnected();
    void onSocketDisconnected();
    void onSocketError(QAbstractSocket::SocketError error);

private:
    bool isOpen() const;

    QTcpServer *m_server = nullptr;
    QTcpSocket *m_socket = nullptr;
    bool m_socketFailed = false;
    PeerCheck m_peerCheck = &TcpServer::isPrivilegedPeer;
};
