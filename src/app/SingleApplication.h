#pragma once

#include <QApplication>
#include <QLockFile>

class QLocalServer;

// A GUI application that knows whether another instance of the same id runs and can message it.
class SingleApplication : public QApplication {
    Q_OBJECT

public:
    SingleApplication(const QString &appId, int &argc, char **argv);

    bool isRunning() const { return m_running; }
    bool sendMessage(const QString &message, int timeoutMs);

signals:
    void messageReceived(const QString &message);

private:
    void onNewConnection();

    QString m_serverName;
    QLockFile m_lock;
    QLocalServer *m_server = nullptr;
    bool m_running = false;
};
