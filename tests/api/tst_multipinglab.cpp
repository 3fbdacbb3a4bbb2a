/*
 * Tests MultiPing where replies can be steered. Responder objects answer echo requests for one
 * loopback address each, either after a set delay or with a host-unreachable error, and an address
 * without a responder stays silent. The tests check completion order, measured times and the
 * time-out path.
 */
#include "api/MultiPing.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include <memory>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Runs in a namespace of its own (multiping_netns.sh) whose kernel ignores echo requests; raw-socket
// responders answer for chosen loopback addresses after a delay, with an error, or not at all.
namespace {
// Waits are longer than in the loopback tests, to leave room for delays and time-outs.
const int waitMs = 15000;
// Longer than the slowest responder's 400 ms, so its reply still counts, while the silent address
// fails at 800 ms.
const int echoTimeoutMs = 800;

quint16 checksum(const QByteArray &data)
{
    // The Internet checksum: 16-bit big-endian words are summed, an odd last byte counts as the
    // high byte of a word, carries are folded back in, and the result is inverted. For example, a
    // sum of 0x1A005 folds to 0xA005 + 0x1 = 0xA006, and 0x5FF9 is returned.
    quint32 sum = 0;
    for (int i = 0; i + 1 < data.size(); i += 2)
        sum += qFromBigEndian<quint16>(data.constData() + i);
    if (data.size() % 2)
        sum += static_cast<quint32>(static_cast<uchar>(data.back())) << 8;
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<quint16>(~sum);
}

// An ICMP message with its checksum filled in.
QByteArray icmpMessage(quint8 type, quint8 code, const QByteArray &rest)
{
    // Type, code and a zero checksum field. The checksum is computed over the message with that
    // field still zero and then written at offset 2.
    QByteArray message(4, '\0');
    message[0] = static_cast<char>(type);
    message[1] = static_cast<char>(code);
    message += rest;
    qToBigEndian(checksum(message), message.data() + 2);
    return message;
}
} // namespace

class Responder : public QObject {
public:
    enum Answer { EchoReply, HostUnreachable };

    Responder(const QString &address, Answer answer, int delayMs, QObject *parent)
        : QObject(parent)
        , m_socket(::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP))
        , m_answer(answer)
        , m_delayMs(delayMs)
    {
        sockaddr_in local = {};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = qToBigEndian(QHostAddress(address).toIPv4Address());
        // Binding ties the responder to its own address; the test checks isBound before sending.
        m_bound = m_socket >= 0 && ::bind(m_socket, reinterpret_cast<sockaddr *>(&local), sizeof(local)) == 0;
        auto *notifier = new QSocketNotifier(m_socket, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] { onReadable(); });
    }
    ~Responder() override { ::close(m_socket); }

    bool isBound() const { return m_bound; }

private:
    void onReadable()
    {
        char buffer[1500];
        for (;;) {
            // Reads until the socket has nothing left; MSG_DONTWAIT makes an empty socket return
            // at once.
            const ssize_t size = ::recv(m_socket, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (size <= 0)
                return;
            const QByteArray packet(buffer, static_cast<int>(size));
            // The IP header length is the low nibble times four, so 0x45 gives 20 bytes.
            const int headerSize = (packet.at(0) & 0x0f) * 4;
            // Only echo requests (ICMP type 8) with a full 8-byte ICMP header are answered;
            // anything else, replies included, is skipped.
            if (packet.size() < headerSize + 8 || packet.at(headerSize) != 8)
                continue;
            // The sender's address sits at offset 12 of the IP header, and the answer goes back
            // there.
            const quint32 source = qFromBigEndian<quint32>(packet.constData() + 12);
            // An echo reply copies identifier, sequence and payload from the request. The
            // unreachable error carries four zero bytes, then the request's IP header and first 8
            // ICMP bytes, as ICMP errors do.
            const QByteArray answer = m_answer == EchoReply
                ? icmpMessage(0, 0, packet.mid(headerSize + 4))
                : icmpMessage(3, 1, QByteArray(4, '\0') + packet.left(headerSize + 8));
            // The timer is owned by the responder, so no answer is sent after it is destroyed.
            QTimer::singleShot(m_delayMs, this, [this, source, answer] { send(source, answer); });
        }
    }

    void send(quint32 destination, const QByteArray &message)
    {
        sockaddr_in target = {};
        target.sin_family = AF_INET;
        target.sin_addr.s_addr = qToBigEndian(destination);
        ::sendto(m_socket, message.constData(), static_cast<size_t>(message.size()), 0,
            reinterpret_cast<sockaddr *>(&target), sizeof(target));
    }

    int m_socket;
    Answer m_answer;
    int m_delayMs;
    bool m_bound = false;
};

class TestMultiPingLab : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void slowFastSilentAndUnreachable();
    void silentAddressesTimeOut();
};

void TestMultiPingLab::initTestCase()
{
    // Needs the network namespace where the kernel does not answer echo requests itself; anywhere
    // else the test is skipped.
    if (qEnvironmentVariableIsEmpty("LAB_PING_NAMESPACE"))
        QSKIP("needs its own network namespace; run through multiping_netns.sh");
}

void TestMultiPingLab::slowFastSilentAndUnreachable()
{
    const Responder fast(QStringLiteral("127.0.0.2"), Responder::EchoReply, 150, this);
    const Responder slow(QStringLiteral("127.0.0.3"), Responder::EchoReply, 400, this);
    const Responder unreachable(QStringLiteral("127.0.0.5"), Responder::HostUnreachable, 0, this);
    QVERIFY(fast.isBound() && slow.isBound() && unreachable.isBound());

    // MultiPing must log this line for the unreachable answer, and the test fails if it does not
    // appear.
    QTest::ignoreMessage(QtInfoMsg, "Pinger: IcmpCallbackData, reply status 11003");
    MultiPing ping;
    ping.setTimeout(echoTimeoutMs);
    QStringList sorted;
    connect(&ping, &MultiPing::requestFinished, this, [&sorted](const QString &ip, unsigned int value) {
        sorted.append(QStringLiteral("%1:%2").arg(ip).arg(value));
    });
    QSignalSpy last(&ping, &MultiPing::lastRequestFinished);
    ping.sendRequest(QStringList { QStringLiteral("127.0.0.4"), QStringLiteral("127.0.0.3"),
        QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.5") });
    QTRY_COMPARE_WITH_TIMEOUT(last.count(), 1, waitMs);

    const QStringList results = last.at(0).at(0).toStringList();
    QCOMPARE(results.size(), 4);
    // Completion order: the error at once, the replies as they come, the silent address at its time-out.
    QCOMPARE(results.at(0), QStringLiteral("127.0.0.5:100000"));
    QVERIFY2(results.at(1).startsWith(QStringLiteral("127.0.0.2:")), qPrintable(results.join(' ')));
    QVERIFY2(results.at(2).startsWith(QStringLiteral("127.0.0.3:")), qPrintable(results.join(' ')));
    QCOMPARE(results.at(3), QStringLiteral("127.0.0.4:100000"));
    const unsigned int fastValue = results.at(1).section(':', 1).toUInt();
    const unsigned int slowValue = results.at(2).section(':', 1).toUInt();
    // Measured times include the responder delays, with fast below slow.
    QVERIFY2(fastValue >= 150 && fastValue < slowValue, qPrintable(results.join(' ')));
    QVERIFY2(slowValue >= 400 && slowValue < MultiPing::failedValue, qPrintable(results.join(' ')));

    // By value, failures last and among themselves by address.
    QCOMPARE(sorted,
        (QStringList {
            results.at(1), results.at(2), QStringLiteral("127.0.0.4:100000"), QStringLiteral("127.0.0.5:100000") }));
}

void TestMultiPingLab::silentAddressesTimeOut()
{
    MultiPing ping;
    // 50 ms, so both silent addresses fail quickly.
    ping.setTimeout(50);
    QSignalSpy each(&ping, &MultiPing::requestFinished);
    QSignalSpy last(&ping, &MultiPing::lastRequestFinished);
    ping.sendRequest(QStringList { QStringLiteral("127.0.0.7"), QStringLiteral("127.0.0.6") });
    QTRY_COMPARE_WITH_TIMEOUT(last.count(), 1, waitMs);
    QCOMPARE(each.count(), 2);
    QCOMPARE(each.at(0), (QVariantList { QStringLiteral("127.0.0.6"), MultiPing::failedValue }));
    QCOMPARE(each.at(1), (QVariantList { QStringLiteral("127.0.0.7"), MultiPing::failedValue }));
    QCOMPARE(last.at(0).at(0).toStringList().size(), 2);
}

QTEST_GUILESS_MAIN(TestMultiPingLab)
#include "tst_multipinglab.moc"
