/*
 * Runs a loopback HTTPS server for tests. start makes a throw-away certificate and key with
 * openssl in a temporary folder, then listens. Each connection gets an encrypting socket, whose
 * bytes are buffered until the header block ends. The parsed request is recorded, and the next
 * queued answer is written before the socket closes.
 */
#include "HttpsTestServer.h"

#include <QFile>
#include <QProcess>
#include <QSslSocket>

namespace {
QByteArray readAll(const QString &path)
{
    QFile file(path);
    // An unreadable file gives empty data, which leaves the certificate or key null and makes
    // start return false.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

HttpsTestServer::HttpsTestServer(QObject *parent)
    : QTcpServer(parent)
{
    setObjectName(QStringLiteral("HttpsTestServer"));
}

bool HttpsTestServer::start()
{
    const QString certificatePath = m_folder.filePath(QStringLiteral("server.crt"));
    const QString keyPath = m_folder.filePath(QStringLiteral("server.key"));
    QProcess openssl;
    // Merged channels put openssl's error text into the warning when it fails.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
        { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
            QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
            QStringLiteral("-sha256"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
            QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
            QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certificatePath });
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        qWarning().noquote() << "HttpsTestServer: openssl failed:" << openssl.readAll();
        return false;
    }
    m_certificate = QSslCertificate(readAll(certificatePath), QSsl::Pem);
    m_key = QSslKey(readAll(keyPath), QSsl::Ec, QSsl::Pem);
    // Port 0 lets the system pick a free loopback port, which hostAndPort reports.
    return !m_certificate.isNull() && !m_key.isNull() && listen(QHostAddress::LocalHost, 0);
}

QString HttpsTestServer::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(serverPort());
}

void HttpsTestServer::enqueue(const Answer &answer)
{
    m_answers.enqueue(answer);
}

void HttpsTestServer::enqueueJson(const QByteArray &json, int status)
{
    Answer answer;
    answer.status = status;
    answer.contentType = QByteArrayLiteral("application/json");
    answer.body = json;
    enqueue(answer);
}

void HttpsTestServer::incomingConnection(qintptr descriptor)
{
    // The socket is a child of the server; the disconnected handler deletes it and drops its
    // buffer.
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        socket->deleteLater();
        return;
    }
    // The certificate and key must be set before server encryption starts.
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { readRequest(socket); });
    connect(socket, &QSslSocket::disconnected, this, [this, socket] {
        m_buffers.remove(socket);
        socket->deleteLater();
    });
    socket->startServerEncryption();
}

void HttpsTestServer::readRequest(QSslSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // Only the header block is read. A request body, and any bytes after the blank line, are
    // dropped when the buffer is cleared.
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    buffer.clear();

    Request request;
    // "GET /a HTTP/1.1\r" becomes method "GET" and path "/a"; trimmed() removes the "\r" left by
    // splitting on '\n'.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        // Lines without a name before a colon are skipped, and a repeated header name keeps its
        // last value.
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    m_requests << request;

    if (m_answers.isEmpty()) {
        ++m_unexpected;
        answer(socket, Answer { 500, QByteArrayLiteral("text/plain"), QByteArrayLiteral("unexpected request"), false });
    } else {
        answer(socket, m_answers.dequeue());
    }
    // Emitted after the answer is written, so the request is already in requests().
    emit requestReceived();
}

void HttpsTestServer::answer(QSslSocket *socket, const Answer &answer)
{
    if (answer.silent)
        return;
    QByteArray response = QByteArrayLiteral("HTTP/1.1 ") + QByteArray::number(answer.status) + " Test\r\n";
    if (!answer.contentType.isEmpty())
        response += "Content-Type: " + answer.contentType + "\r\n";
    // Content-Length always goes out, 0 for an empty body; disconnectFromHost then closes the
    // connection once the written data has gone out.
    response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
    response += answer.body;
    socket->write(response);
    socket->disconnectFromHost();
}
