#pragma once

#include <QObject>
#include <QTcpSocket>

// The report connection to the client: state and traffic lines on 127.0.0.1.
class Reporter : public QObject {
    Q_OBJECT

public:
    explicit Reporter(QObject *parent = nullptr);

    bool connectToClient(quint16 port);
    void connected();
    void disconnected();
    void error(const QString &text);
    void byteCount(quint64 received, quint64 sent);

    // "512 B", "1.50 KiB", …: a number, a blank and the unit, as the client reads counters.
    static QString sizeText(quint64 bytes);

private:
    void send(const QString &line);

    QTcpSocket m_socket;
};
