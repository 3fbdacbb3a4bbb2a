#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>

class HelperRunner;
class PeerVerifier;
class QWebSocket;
class QWebSocketServer;

// The WebSocket endpoint on loopback: takes commands from the permitted client and sends back status lines.
class ProcessService : public QObject {
    Q_OBJECT

public:
    ProcessService(HelperRunner *runner, PeerVerifier *verifier, QObject *parent = nullptr);

    bool listen(quint16 port);
    quint16 port() const;

private:
    void onNewConnection();
    void onTextMessageReceived(QWebSocket *client, const QString &frame);
    void sendToClients(const QString &line);

    QWebSocketServer *m_server;
    HelperRunner *m_runner;
    PeerVerifier *m_verifier;
    QList<QWebSocket *> m_clients;
};
