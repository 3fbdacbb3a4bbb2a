#include "platform/IcmpEcho.h"

#include "common/Log.h"
#include "platform/IcmpPacket.h"
#include "platform/SenderObject.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <linux/errqueue.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Platform {

namespace {
const QString logName = QStringLiteral("Pinger");
const quint16 echoSequence = 1;
// Room for the largest IP header, an ICMP error and the IP header and bytes it quotes.
const int receiveBufferSize = 576;

// A datagram socket where net.ipv4.ping_group_range admits the user; a raw socket otherwise (root).
int openIcmpSocket(bool *raw)
{
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    *raw = fd < 0;
    if (fd >= 0) {
        const int on = 1;
        ::setsockopt(fd, SOL_IP, IP_RECVERR, &on, sizeof(on));
        return fd;
    }
    fd = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0)
        return fd;
    // A raw socket sees every ICMP message of the host; let through only what can answer an echo.
    icmp_filter filter;
    filter.data = ~(
        (1u << ICMP_ECHOREPLY) | (1u << ICMP_DEST_UNREACH) | (1u << ICMP_SOURCE_QUENCH) | (1u << ICMP_TIME_EXCEEDED));
    ::setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof(filter));
    return fd;
}

// One echo request under way. It owns its socket and its sender and frees itself when the reply, an error
// reply or the time-out ends it.
class IcmpCallbackData : public QObject {
public:
    IcmpCallbackData(int socket, bool raw, const QHostAddress &address, std::unique_ptr<SenderObject> sender)
        : m_socket(socket)
        , m_raw(raw)
        , m_address(address.toIPv4Address())
        // Unique among this process's open requests; datagram sockets get theirs from the kernel.
        , m_identifier(static_cast<quint16>(::getpid() + socket))
        , m_notifier(socket, QSocketNotifier::Read)
        , m_sender(sender.release())
    {
        m_sender->setParent(this);
        m_notifier.setEnabled(false);
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { onReadable(); });
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { complete(-1); });
    }

    ~IcmpCallbackData() override
    {
        m_notifier.setEnabled(false);
        ::close(m_socket);
    }

    // False with the error logged when the request could not be sent.
    bool send(int timeoutMs)
    {
        const QByteArray request = icmpEchoRequest(m_identifier, echoSequence, icmpEchoPayload());
        sockaddr_in target = {};
        target.sin_family = AF_INET;
        target.sin_addr.s_addr = qToBigEndian(m_address);
        m_clock.start();
        const ssize_t sent = ::sendto(m_socket, request.constData(), static_cast<size_t>(request.size()), 0,
            reinterpret_cast<const sockaddr *>(&target), sizeof(target));
        if (sent != request.size()) {
            const int error = errno;
            Log::critical(logName) << QStringLiteral("IcmpSendEcho2: error %1").arg(error);
            return false;
        }
        m_notifier.setEnabled(true);
        m_timer.start(timeoutMs);
        return true;
    }

private:
    void onReadable()
    {
        if (!m_raw && readQueuedError())
            return;
        char buffer[receiveBufferSize];
        for (;;) {
            sockaddr_in from = {};
            socklen_t fromSize = sizeof(from);
            const ssize_t size = ::recvfrom(
                m_socket, buffer, sizeof(buffer), MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&from), &fromSize);
            if (size < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    complete(-1);
                return;
            }
            const std::optional<IcmpMessage> message
                = parseIcmpMessage(QByteArray::fromRawData(buffer, static_cast<int>(size)), m_raw);
            if (message && answersRequest(*message, qFromBigEndian<quint32>(from.sin_addr.s_addr))) {
                if (isIcmpError(message->type)) {
                    logIcmpReplyStatus(icmpErrorStatus(message->type, message->code));
                    complete(-1);
                } else {
                    complete(m_clock.elapsed());
                }
                return;
            }
        }
    }

    bool answersRequest(const IcmpMessage &message, quint32 sender) const
    {
        if (message.sequence != echoSequence)
            return false;
        // The kernel hands a datagram socket only the replies to its own identifier.
        if (!m_raw)
            return !isIcmpError(message.type) && sender == m_address;
        if (message.identifier != m_identifier)
            return false;
        return isIcmpError(message.type) ? message.destination == m_address : message.source == m_address;
    }

    // Datagram sockets receive ICMP errors through the error queue.
    bool readQueuedError()
    {
        char data[receiveBufferSize];
        char control[512];
        iovec vector = { data, sizeof(data) };
        msghdr header = {};
        header.msg_iov = &vector;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof(control);
        if (::recvmsg(m_socket, &header, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
            return false;
        for (cmsghdr *message = CMSG_FIRSTHDR(&header); message; message = CMSG_NXTHDR(&header, message)) {
            if (message->cmsg_level != SOL_IP || message->cmsg_type != IP_RECVERR)
                continue;
            const auto *error = reinterpret_cast<const sock_extended_err *>(CMSG_DATA(message));
            if (error->ee_origin == SO_EE_ORIGIN_ICMP)
                logIcmpReplyStatus(icmpErrorStatus(error->ee_type, error->ee_code));
        }
        complete(-1);
        return true;
    }

    void complete(qint64 roundTripMs)
    {
        m_notifier.setEnabled(false);
        m_timer.stop();
        m_sender->report(roundTripMs);
        // Called from the notifier's or the timer's own signal, so the end waits for the event loop.
        deleteLater();
    }

    int m_socket;
    bool m_raw;
    quint32 m_address;
    quint16 m_identifier;
    QElapsedTimer m_clock;
    QSocketNotifier m_notifier;
    QTimer m_timer;
    SenderObject *m_sender;
};
} // namespace

void sendIcmpEcho(const QHostAddress &address, int timeoutMs, std::unique_ptr<SenderObject> sender)
{
    bool raw = false;
    const int socket = openIcmpSocket(&raw);
    if (socket < 0) {
        const int error = errno;
        Log::critical(logName) << "Unable to open ICPM handle, last error: " << error;
        return;
    }
    auto data = std::make_unique<IcmpCallbackData>(socket, raw, address, std::move(sender));
    if (!data->send(timeoutMs))
        return;
    // From here the request frees itself when it completes.
    data.release();
}

} // namespace Platform
