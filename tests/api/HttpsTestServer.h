#pragma once

#include <QByteArray>
#include <QMap>
#include <QQueue>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QVector>

class QSslSocket;

// An HTTPS peer on loopback that answers requests from a queue; a request beyond the queue is
// answered 500 and counted, so a test sees every request it did not expect.
class HttpsTestServer : public QTcpServer {
    Q_OBJECT

public:
    struct Request {
        QByteArray method;
        QByteArray path;
        // Header names lower-cased.
        QMap<QByteArray, QByteArray> headers;
    };
    struct Answer {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
        // Never answered: the connection stays open and silent.
        bool silent = false;
    };

    explicit HttpsTestServer(QObject *parent = nullptr);

    // Makes a certificate for 127.0.0.1 with openssl and listens on a free loopback port.
    bool start();
    QSslCertificate certificate() const { return m_certificate; }
    // "127.0.0.1:<port>"
    QString hostAndPort() const;

    void enqueue(const Answer &answer);
    void enqueueJson(const QByteArray &json, int status = 200);
    QVector<Request> requests() const { return m_requests; }
    int unexpectedRequests() const { return m_unexpected; }

signals:
    void requestReceived();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void readRequest(QSslSocket *socket);
    void answer(QSslSocket *socket, const Answer &answer);

    QTemporaryDir m_folder;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QQueue<Answer> m_answers;
    QVector<Request> m_requests;
    QMap<QSslSocket *, QByteArray> m_buffers;
    int m_unexpected = 0;
};
