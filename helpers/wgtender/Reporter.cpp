/*
 * Sends one-line status reports to the client over a TCP connection to the local host.
 * connectToClient must succeed first. After that, each report goes out as one UTF-8 line ending in
 * a newline, and reports made while the socket is not connected are dropped without notice.
 */
#include "Reporter.h"

#include "common/Log.h"

#include <QHostAddress>

Reporter::Reporter(QObject *parent)
    : QObject(parent)
    , m_socket(this)
{
    setObjectName(QStringLiteral("Reporter"));
}

bool Reporter::connectToClient(quint16 port)
{
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    // Blocks for up to ten seconds.
    if (m_socket.waitForConnected(10000))
        return true;
    Log::critical(this) << "Cannot connect to the client: " << m_socket.errorString();
    return false;
}

void Reporter::connected()
{
    send(QStringLiteral(">STATE:CONNECTED"));
}

void Reporter::disconnected()
{
    send(QStringLiteral(">STATE:DISCONNECTED"));
}

void Reporter::error(const QString &text)
{
    // The client splits the line at colons and takes the text only when it holds none.
    QString plain = text;
    // Example: "bad: x\ny" becomes "bad  x y", so the client sees ">STATE:ERROR:bad  x y" as a
    // single field on a single line.
    plain.replace(QLatin1Char(':'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    Log::critical(this) << plain;
    send(QStringLiteral(">STATE:ERROR:") + plain);
}

void Reporter::byteCount(quint64 received, quint64 sent)
{
    send(QStringLiteral(">BYTECOUNT:%1, %2").arg(sizeText(received), sizeText(sent)));
}

QString Reporter::sizeText(quint64 bytes)
{
    static const char *const units[] = { "KiB", "MiB", "GiB", "TiB" };
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    double value = bytes / 1024.0;
    int unit = 0;
    // Example: 1536 bytes gives 1.5, so "1.50 KiB". The unit stops at TiB, so larger values stay
    // in TiB and exceed 1024.
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 2).arg(QLatin1String(units[unit]));
}

void Reporter::send(const QString &line)
{
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        return;
    m_socket.write(line.toUtf8() + '\n');
    // flush hands the line to the operating system now rather than the next time control returns
    // to the event loop.
    m_socket.flush();
}
