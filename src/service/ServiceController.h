/*
 * Declares the controller. The timer and socket exist only when it was built with start true, and
 * the four flags record the link's state and the one-time steps of its life.
 */
#pragma once

#include <QAbstractSocket>
#include <QObject>
#include <QStringList>

class QTimer;
class QWebSocket;

// The client's one WebSocket link to keelhaven: sends commands, buffers them while down, reconnects.
class ServiceController : public QObject {
    Q_OBJECT

public:
    static constexpr int defaultPort = 6457;
    // Milliseconds between reconnect checks, and also the wait before the initial status is
    // reported without a connection.
    static constexpr int defaultInterval = 3000;

    // An inert controller (start false) never connects and drops every command.
    explicit ServiceController(
        bool start, QObject *parent = nullptr, int port = defaultPort, int interval = defaultInterval);
    ~ServiceController() override;

    static ServiceController *instance();

    void sendCommand(const QString &command);
    qint64 sendData(const QString &command);
    void sendInitCommand();
    void forceQuit();

signals:
    void connected();
    void disconnected();
    void initialConnectionStatusChanged();
    void processOutput(const QString &message);

public slots:
    void abortConnection();
    void checkConnectionTimer();
    void initialize();
    void onConnected();
    void onTextMessageReceived(const QString &message);
    void onWebSocketError(QAbstractSocket::SocketError error);
    void sendInitialConnectionStatus();

private:
    void onConnectionLost();
    QString url() const;

    static ServiceController *s_instance;

    int m_port;
    int m_interval;
    // Commands waiting for the link, oldest first.
    QStringList m_buffer;
    QTimer *m_checkTimer = nullptr;
    QWebSocket *m_socket = nullptr;
    // Only ever set, never cleared, so the initial status fires once.
    bool m_initialStatusReported = false;
    bool m_initSent = false;
    // True from onConnected until abortConnection; sendCommand sends directly only while it holds.
    bool m_linkUp = false;
    bool m_messageHandlerAttached = false;
};
