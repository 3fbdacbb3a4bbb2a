/*
 * Tests ICMP echo handling: building a request, parsing replies and errors with or without a
 * leading IPv4 header, mapping error type and code to a status and logging it, and the one-shot
 * result signal of SenderObject. Packets are assembled from hex text, with ipHeader supplying a
 * fixed 20-byte header for a chosen source and destination. The logging check swaps in a message
 * handler that collects lines into capturedLines for the duration of one call.
 */
#include "platform/IcmpPacket.h"
#include "platform/SenderObject.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Platform;

namespace {
// 20-byte IPv4 header carrying ICMP from source to destination.
QByteArray ipHeader(const char *source, const char *destination)
{
    // 24 fixed hex digits plus 8 for each address make 40 hex digits, which is 20 bytes; both
    // address arguments must be 8 hex digits.
    return QByteArray::fromHex(QByteArray("450000280000400040010000") + source + destination);
}

// Shared by the handler and errorStatus; it is cleared before each capture.
QStringList capturedLines;

void captureLine(QtMsgType, const QMessageLogContext &, const QString &line)
{
    capturedLines.append(line);
}

const char *loopback = "7f000001";
const char *server = "c0a80a05"; // 192.168.10.5
} // namespace

class TestIcmpEcho : public QObject {
    Q_OBJECT

private slots:
    void echoRequestLayout();
    void parseMessage_data();
    void parseMessage();
    void errorStatus_data();
    void errorStatus();
    void senderReportsOnce_data();
    void senderReportsOnce();
    void senderReportsFailureWhenDestroyedSilent();
};

void TestIcmpEcho::echoRequestLayout()
{
    const QByteArray request = icmpEchoRequest(0x1234, 7, icmpEchoPayload());
    // An 8-byte ICMP header followed by the 12-byte payload.
    QCOMPARE(request.size(), 8 + 12);
    // Type 8, code 0: an echo request.
    QCOMPARE(request.left(2).toHex(), QByteArray("0800"));
    // Bytes 4 to 7 hold identifier then sequence, both big-endian: 0x1234 and 7 give "12340007".
    QCOMPARE(request.mid(4, 4).toHex(), QByteArray("12340007"));
    // The payload is the eleven characters plus their terminating NUL, 12 bytes.
    QCOMPARE(request.mid(8), QByteArray("Data Buffer", 12));
    // A correct checksum makes the ones' complement sum of the whole message 0xffff.
    quint32 sum = 0;
    // The message length is even, so reading 16-bit words in steps of two stays in bounds.
    for (int i = 0; i < request.size(); i += 2)
        sum += qFromBigEndian<quint16>(request.constData() + i);
    // Folds carries back into the low 16 bits until none remain, giving the ones' complement sum.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    QCOMPARE(sum, 0xffffu);
}

void TestIcmpEcho::parseMessage_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<bool>("withIpHeader");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("identifier");
    QTest::addColumn<int>("sequence");
    QTest::addColumn<quint32>("source");
    QTest::addColumn<quint32>("destination");

    // An echo reply with identifier 0xabcd and sequence 1, as a datagram socket delivers it, with
    // no IP header.
    const QByteArray reply = QByteArray::fromHex("00000000abcd0001") + icmpEchoPayload();
    const QByteArray request = QByteArray::fromHex("08000000abcd0002");
    // A destination-unreachable error quoting the header of a datagram sent to the server and the
    // first 8 bytes of the request with sequence 2.
    const QByteArray unreachable = QByteArray::fromHex("0301000000000000") + ipHeader(loopback, server) + request;
    QByteArray withOptions = ipHeader(server, loopback) + QByteArray(4, '\x01') + reply;
    // Raises the header-length field by one 32-bit word to cover the four inserted option bytes,
    // so the parser must skip 24 bytes, not 20.
    withOptions[0] = '\x46';

    // Without an IP header there is no address to report, so source and destination stay 0.
    QTest::newRow("reply from a datagram socket") << reply << false << true << 0 << 0xabcd << 1 << 0u << 0u;
    QTest::newRow("reply from a raw socket")
        << ipHeader(server, loopback) + reply << true << true << 0 << 0xabcd << 1 << 0xc0a80a05u << 0u;
    QTest::newRow("reply behind an IP header with options")
        << withOptions << true << true << 0 << 0xabcd << 1 << 0xc0a80a05u << 0u;
    QTest::newRow("host unreachable quoting the request")
        << ipHeader(loopback, loopback) + unreachable << true << true << 3 << 0xabcd << 2 << 0x7f000001u << 0xc0a80a05u;
    QTest::newRow("error quoting something other than an echo request")
        << ipHeader(loopback, loopback) + QByteArray::fromHex("0303000000000000") + ipHeader(loopback, server)
            + QByteArray::fromHex("1f4000350008aaaa")
        << true << false << 0 << 0 << 0 << 0u << 0u;
    QTest::newRow("error with a truncated quote")
        << ipHeader(loopback, loopback) + unreachable.left(unreachable.size() - 1) << true << false << 0 << 0 << 0 << 0u
        << 0u;
    // Only replies and errors are accepted; an echo request by itself gives nothing.
    QTest::newRow("echo request") << request << false << false << 0 << 0 << 0 << 0u << 0u;
    QTest::newRow("shorter than an ICMP header") << reply.left(7) << false << false << 0 << 0 << 0 << 0u << 0u;
    QTest::newRow("truncated IP header") << ipHeader(server, loopback).left(19) << true << false << 0 << 0 << 0 << 0u
                                         << 0u;
    // Replacing the first byte makes the version field 6, which the parser must reject.
    QTest::newRow("not IPv4") << QByteArray::fromHex("60") + ipHeader(server, loopback).mid(1) + reply << true << false
                              << 0 << 0 << 0 << 0u << 0u;
    QTest::newRow("empty") << QByteArray() << true << false << 0 << 0 << 0 << 0u << 0u;
}

void TestIcmpEcho::parseMessage()
{
    QFETCH(QByteArray, packet);
    QFETCH(bool, withIpHeader);
    QFETCH(bool, valid);

    const std::optional<IcmpMessage> message = parseIcmpMessage(packet, withIpHeader);
    QCOMPARE(message.has_value(), valid);
    if (!valid)
        return;
    // QTEST compares with the named column of the current data row; these columns are only read
    // for valid rows.
    QTEST(int(message->type), "type");
    QTEST(int(message->identifier), "identifier");
    QTEST(int(message->sequence), "sequence");
    QTEST(message->source, "source");
    QTEST(message->destination, "destination");
}

void TestIcmpEcho::errorStatus_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("code");
    QTest::addColumn<quint32>("status");
    QTest::addColumn<bool>("logged");

    QTest::newRow("network unreachable") << 3 << 0 << 11002u << true;
    QTest::newRow("host unreachable") << 3 << 1 << 11003u << true;
    QTest::newRow("protocol unreachable") << 3 << 2 << 11004u << true;
    QTest::newRow("port unreachable") << 3 << 3 << 11005u << false;
    QTest::newRow("fragmentation needed") << 3 << 4 << 11009u << true;
    QTest::newRow("administratively prohibited") << 3 << 13 << 11050u << false;
    QTest::newRow("source quench") << 4 << 0 << 11016u << true;
    QTest::newRow("time to live expired in transit") << 11 << 0 << 11013u << true;
    QTest::newRow("time to live expired during reassembly") << 11 << 1 << 11014u << true;
}

void TestIcmpEcho::errorStatus()
{
    QFETCH(int, type);
    QFETCH(int, code);
    QFETCH(quint32, status);
    QFETCH(bool, logged);

    QCOMPARE(icmpErrorStatus(static_cast<quint8>(type), static_cast<quint8>(code)), status);
    capturedLines.clear();
    // The handler is restored before comparing, so QCOMPARE's own failure output is not captured.
    const QtMessageHandler previous = qInstallMessageHandler(captureLine);
    logIcmpReplyStatus(status);
    qInstallMessageHandler(previous);
    const QStringList expected = logged
        ? QStringList { QStringLiteral("Pinger: IcmpCallbackData, reply status %1").arg(status) }
        : QStringList();
    QCOMPARE(capturedLines, expected);
}

void TestIcmpEcho::senderReportsOnce_data()
{
    QTest::addColumn<qint64>("roundTrip");
    QTest::addColumn<bool>("success");
    QTest::addColumn<unsigned int>("value");

    QTest::newRow("measured") << qint64(23) << true << 23u;
    QTest::newRow("one millisecond") << qint64(1) << true << 1u;
    // A round trip of 0 milliseconds counts as failure, just like the -1 of no reply, and both
    // report 0.
    QTest::newRow("zero milliseconds counts as failure") << qint64(0) << false << 0u;
    QTest::newRow("no reply") << qint64(-1) << false << 0u;
}

void TestIcmpEcho::senderReportsOnce()
{
    QFETCH(qint64, roundTrip);

    auto sender = std::make_unique<SenderObject>();
    QSignalSpy finished(sender.get(), &SenderObject::finished);
    // The second report and the later destruction must add nothing: only the first report produces
    // a signal.
    sender->report(roundTrip);
    sender->report(5);
    sender.reset();
    QCOMPARE(finished.count(), 1);
    QTEST(finished.at(0).at(0).toBool(), "success");
    // The signal carries success first and the millisecond value second.
    QTEST(finished.at(0).at(1).toUInt(), "value");
}

void TestIcmpEcho::senderReportsFailureWhenDestroyedSilent()
{
    auto sender = std::make_unique<SenderObject>();
    QSignalSpy finished(sender.get(), &SenderObject::finished);
    QVERIFY(!sender->hasEmitted());
    // Destroying a sender that never reported must still emit finished once, as a failure with
    // value 0.
    sender.reset();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0), (QVariantList { false, 0u }));
}

// A QCoreApplication is created, without the GUI.
QTEST_GUILESS_MAIN(TestIcmpEcho)
#include "tst_icmpecho.moc"
