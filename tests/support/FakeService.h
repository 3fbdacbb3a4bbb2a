/*
 * Shared test helpers built around a loopback WebSocket server that stands in for the service. The
 * server records each received text frame as a command and sends lines ending in a line feed. Two
 * free functions complete the set: one parses quoted start commands, and one checks that a TCP
 * peer belongs to this test process.
 */
#pragma once

#include "platform/TcpSocketOwner.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

// Plays keelhaven on loopback: records every command and answers with status lines.
class FakeService : public QObject {
    Q_OBJECT

public:
    FakeService()
        : m_server(QStringLiteral("keelhaven"), QWebSocketServer::NonSecureMode)
    {
        setObjectName(QStringLiteral("FakeService"));
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
            // Only the latest connection is kept for send, but frames from earlier sockets are
            // still recorded.
            m_socket = m_server.nextPendingConnection();
            m_socket->setParent(this);
            connect(m_socket, &QWebSocket::textMessageReceived, this,
                [this](const QString &command) { commands << command; });
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    bool isLinked() const { return m_socket != nullptr; }
    // The line feed is the terminator the controller cuts off, so callers pass bare status lines.
    void send(const QString &line) { m_socket->sendTextMessage(line + QLatin1Char('\n')); }

    QStringList commandsStarting(const QString &prefix) const
    {
        QStringList found;
        for (const QString &command : commands) {
            if (command.startsWith(prefix))
                found << command;
        }
        return found;
    }
    // value(0) gives an empty string when no command matches.
    QString commandStarting(const QString &prefix) const { return commandsStarting(prefix).value(0); }

    QStringList commands;

private:
    QWebSocketServer m_server;
    QWebSocket *m_socket = nullptr;
};

// The quoted tokens of a "start: " command.
inline QStringList commandTokens(const QString &command)
{
    QStringList tokens;
    // The split is at quote-space-quote. For the arguments a, "b c" and an empty one, the parts
    // are a with its opening quote, b c, and a lone quote. Removing quotes leaves a, b c and an
    // empty token.
    const QStringList parts = command.mid(QStringLiteral("start: ").size()).split(QStringLiteral("\" \""));
    for (QString part : parts)
        tokens << part.remove(QLatin1Char('"'));
    return tokens;
}

// Accepts only sockets of this test process, so a management dialogue needs no root rights.
inline bool ownProcessPeer(const QTcpSocket &socket)
{
    const Platform::SocketOwner owner
        = Platform::tcpSocketOwner(socket.peerAddress(), socket.peerPort(), socket.localAddress(), socket.localPort());
    return owner.pid == QCoreApplication::applicationPid();
}
