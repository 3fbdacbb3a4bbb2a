#include "ProcessService.h"

#include "HelperCommand.h"
#include "HelperRunner.h"
#include "PeerVerifier.h"

#include "common/Log.h"

#include <QWebSocket>
#include <QWebSocketServer>

namespace {
// Every frame the service sends ends with this one character, which the client cuts off.
const QChar terminator = QLatin1Char('\n');
} // namespace

ProcessService::ProcessService(HelperRunner *runner, PeerVerifier *verifier, QObject *parent)
    : QObject(parent)
    , m_server(new QWebSocketServer(QStringLiteral("keelhaven"), QWebSocketServer::NonSecureMode, this))
    , m_runner(runner)
    , m_verifier(verifier)
{
    setObjectName(QStringLiteral("ProcessService"));
    connect(m_server, &QWebSocketServer::newConnection, this, &ProcessService::onNewConnection);
    connect(m_runner, &HelperRunner::statusLine, this, &ProcessService::sendToClients);
}

bool ProcessService::listen(quint16 port)
{
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        Log::critical(this)
            << QStringLiteral("Cannot listen on 127.0.0.1:%1: %2").arg(port).arg(m_server->errorString());
        return false;
    }
    // The real port is logged, which differs from the one asked for when 0 lets the system choose.
    Log::info(this) << QStringLiteral("Listening on 127.0.0.1:%1").arg(m_server->serverPort());
    return true;
}

quint16 ProcessService::port() const
{
    return m_server->serverPort();
}

void ProcessService::onNewConnection()
{
    // The loop takes every waiting connection, because one newConnection signal may stand for
    // several, and it ends when none is left.
    while (QWebSocket *client = m_server->nextPendingConnection()) {
        // Reparenting means each socket is deleted with the service even if it never disconnects.
        client->setParent(this);
        if (!m_verifier->isPermitted(client)) {
            // The policy close code tells the refused client why it was turned away.
            client->close(QWebSocketProtocol::CloseCodePolicyViolated);
            client->deleteLater();
            continue;
        }
        m_clients << client;
        connect(client, &QWebSocket::textMessageReceived, this,
            [this, client](const QString &frame) { onTextMessageReceived(client, frame); });
        connect(client, &QWebSocket::binaryMessageReceived, this,
            [this] { Log::warning(this) << "Ignored a binary frame"; });
        connect(client, &QWebSocket::disconnected, this, [this, client] {
            Log::info(this) << "Client disconnected";
            m_clients.removeOne(client);
            client->deleteLater();
        });
    }
}

// The sending client is not used: replies go to every client through sendToClients.
void ProcessService::onTextMessageReceived(QWebSocket *, const QString &frame)
{
    Log::info(this) << "Received: [" << frame << "]";
    const HelperCommand command = HelperCommand::parse(frame);
    switch (command.kind) {
    case HelperCommand::Kind::Init:
        // Init needs no reply; it is only treated as a valid frame.
        break;
    case HelperCommand::Kind::Start:
        m_runner->start(command.arguments);
        break;
    case HelperCommand::Kind::Stop:
        m_runner->stop(command.name);
        break;
    case HelperCommand::Kind::Kill:
        m_runner->kill(command.name);
        break;
    case HelperCommand::Kind::Invalid:
        Log::warning(this) << "Ignored a malformed frame";
        break;
    }
}

void ProcessService::sendToClients(const QString &line)
{
    Log::info(this) << "Send: [" << line << "]";
    for (QWebSocket *client : qAsConst(m_clients))
        client->sendTextMessage(line + terminator);
}
