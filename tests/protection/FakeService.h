/*
 * Stands in for the keelhaven service over a loopback WebSocket. It collects each text frame a
 * client sends and can push newline-terminated lines back over the most recent connection.
 */
#pragma once

#include <QWebSocket>
#include <QWebSocketServer>

// Plays keelhaven on loopback: records every frame and answers with status lines.
class FakeService : public QObject {
    Q_OBJECT

public:
    FakeService()
        : m_server(QStringLiteral("FakeService"), QWebSocketServer::NonSecureMode)
    {
        setObjectName(QStringLiteral("FakeService"));
        // Port 0 lets the system pick a free port; port() reports it to the client under test.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
            // Each new connection replaces the stored socket, so only the latest client can be
            // answered.
            m_socket = m_server.nextPendingConnection();
            // Parenting to the service deletes the socket together with it.
            m_socket->setParent(this);
            connect(
                m_socket, &QWebSocket::textMessageReceived, this, [this](const QString &frame) { frames << frame; });
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    bool isLinked() const { return m_socket != nullptr; }
    // A newline is appended because the client expects status lines.
    void send(const QString &line) { m_socket->sendTextMessage(line + QLatin1Char('\n')); }

    // Frames in arrival order from every connection, each stored unchanged.
    QStringList frames;

private:
    QWebSocketServer m_server;
    QWebSocket *m_socket = nullptr;
};
