#include "service/ServiceController.h"

#include "common/Log.h"
#include "common/Utils.h"

#include <QTimer>
#include <QWebSocket>

namespace {
const QString initCommand = QStringLiteral("init: connection");
} // namespace

ServiceController *ServiceController::s_instance = nullptr;

ServiceController::ServiceController(bool start, QObject *parent, int port, int interval)
    : QObject(parent)
    , m_port(port)
    , m_interval(interval)
{
    setObjectName(QStringLiteral("ServiceController"));
    // Set even for an inert controller, so ServiceProcess objects built later find it. A second
    // controller replaces the first here.
    s_instance = this;
    // Without start, no timer or socket exists: sendCommand returns at once and
    // sendInitialConnectionStatus never emits.
    if (!start)
        return;
    m_checkTimer = new QTimer(this);
    connect(m_checkTimer, &QTimer::timeout, this, &ServiceController::checkConnectionTimer);
    initialize();
    m_checkTimer->start(m_interval);
}

ServiceController::~ServiceController()
{
    // Keeps a disconnected signal during teardown from reaching onConnectionLost and emitting
    // disconnected from a dying object.
    if (m_socket)
        disconnect(m_socket, &QWebSocket::disconnected, this, nullptr);
    if (s_instance == this)
        s_instance = nullptr;
}

ServiceController *ServiceController::instance()
{
    return s_instance;
}

QString ServiceController::url() const
{
    return QStringLiteral("ws://%1:%2").arg(QStringLiteral("127.0.0.1")).arg(m_port);
}

void ServiceController::initialize()
{
    m_linkUp = false;
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::Version13, this);
    connect(m_socket, &QWebSocket::connected, this, &ServiceController::onConnected);
    connect(m_socket, &QWebSocket::connected, this, &ServiceController::connected);
    connect(m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
        &ServiceController::onWebSocketError, Qt::DirectConnection);
    connect(m_socket, &QWebSocket::disconnected, this, &ServiceController::onConnectionLost);
    // If neither a connection nor an error comes within one interval, the initial status is still
    // reported.
    QTimer::singleShot(m_interval, this, &ServiceController::sendInitialConnectionStatus);
    m_socket->open(QUrl(url()));
}

void ServiceController::onConnected()
{
    Log::info(this) << "Connected to keelhaven";
    m_linkUp = true;
    // Attached on the first successful connection, whenever it comes: the reused socket must get it exactly once.
    if (!m_messageHandlerAttached) {
        connect(m_socket, &QWebSocket::textMessageReceived, this, &ServiceController::onTextMessageReceived);
        m_messageHandlerAttached = true;
    }
    if (!m_initSent) {
        sendData(initCommand);
        m_initSent = true;
    }
    // Buffered commands go out oldest first, after the init command.
    while (!m_buffer.isEmpty()) {
        const QString command = m_buffer.takeFirst();
        Log::info(this) << "Save data in buffer: " << command;
        sendData(command);
    }
    sendInitialConnectionStatus();
}

void ServiceController::sendCommand(const QString &command)
{
    if (!m_socket)
        return;
    if (command.isEmpty()) {
        Log::info(this) << "Invalid command";
        return;
    }
    // m_linkUp alone is not enough, because the socket may have dropped before disconnected was
    // handled.
    if (m_linkUp && m_socket->isValid()) {
        sendData(command);
        return;
    }
    m_buffer.append(command);
    Log::warning(this) << QStringLiteral("Socket status: '%1', last error: '%2', data will be buffered: %3")
                              .arg(Utils::boolToString(m_socket->isValid()), m_socket->errorString(), command);
}

qint64 ServiceController::sendData(const QString &command)
{
    const bool isStart = command.startsWith(QLatin1String("start"));
    Log::info(this) << "Send data: [" << (isStart ? Utils::commandLineForLog(command) : command) << "]";
    if (!m_socket)
        return 0;
    return m_socket->sendTextMessage(command);
}

void ServiceController::sendInitCommand()
{
    sendData(initCommand);
}

void ServiceController::onTextMessageReceived(const QString &message)
{
    // Every frame from the service ends with one terminator character, whatever it is.
    const QString result = message.left(message.size() - 1);
    Log::info(this) << "Received data: [" << result.simplified() << "]";
    if (!result.isEmpty())
        emit processOutput(result);
}

void ServiceController::onWebSocketError(QAbstractSocket::SocketError)
{
    Log::info(this) << QStringLiteral("Socket error: '%1'").arg(m_socket->errorString());
    sendInitialConnectionStatus();
}

void ServiceController::sendInitialConnectionStatus()
{
    // Reported at most once, and only while the check timer runs, so an inert or force-quit
    // controller stays silent.
    if (!m_checkTimer || !m_checkTimer->isActive() || m_initialStatusReported)
        return;
    m_initialStatusReported = true;
    emit initialConnectionStatusChanged();
}

void ServiceController::onConnectionLost()
{
    // Ignored unless the link was up, so a failed connection attempt is left to the check timer.
    if (!m_linkUp)
        return;
    Log::critical(this) << "Connection lost";
    abortConnection();
    emit disconnected();
}

void ServiceController::abortConnection()
{
    if (!m_linkUp)
        return;
    m_linkUp = false;
    // A socket that is still valid is left open; the link is only marked down.
    if (m_socket && !m_socket->isValid())
        m_socket->abort();
}

void ServiceController::checkConnectionTimer()
{
    // Runs every interval and does nothing while the link is up.
    if (!m_checkTimer->isActive() || m_linkUp)
        return;
    Log::warning(this) << "Reopen connection";
    m_socket->abort();
    m_socket->open(QUrl(url()));
}

void ServiceController::forceQuit()
{
    Log::info(this) << "Force quit";
    if (m_socket) {
        // Drops every connection from the socket to this object, including those for connected,
        // errors and frames. The flag is cleared to match the detached message handler.
        disconnect(m_socket, nullptr, this, nullptr);
        m_messageHandlerAttached = false;
    }
    if (m_checkTimer)
        m_checkTimer->stop();
    abortConnection();
}
