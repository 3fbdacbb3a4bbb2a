/*
 * Tests MultiPing against loopback addresses that the kernel answers. runBatch sends one list and
 * collects both signals: requestFinished once per address, and lastRequestFinished once at the end
 * with "address:value" items in completion order. The cases check that every address is reported
 * once and that invalid addresses fail inside the batch. They also check how empty, overlapping
 * and single-address requests combine, and that destroying a pinger mid-batch leaves later batches
 * whole.
 */
#include "api/MultiPing.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Probes the host's own loopback addresses, which the kernel answers at once.
namespace {
// Upper bound for each QTRY wait on lastRequestFinished.
const int waitMs = 10000;
// Longer than any wait, so a batch can end only through replies, never through the time-out.
const int echoTimeoutMs = 60000;

bool canOpenIcmpSocket()
{
    // Tries the unprivileged datagram ICMP socket first, then a raw one. The socket is closed at
    // once, because only being able to open it matters.
    for (const int type : { SOCK_DGRAM, SOCK_RAW }) {
        const int fd = ::socket(AF_INET, type, IPPROTO_ICMP);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
    }
    return false;
}

QStringList loopbackAddresses(int count)
{
    QStringList addresses;
    for (int i = 0; i < count; ++i)
        addresses.append(QStringLiteral("127.0.%1.%2").arg(1 + i / 250).arg(1 + i % 250));
    return addresses;
}

QString addressOf(const QString &item)
{
    return item.section(QLatin1Char(':'), 0, -2);
}

unsigned int valueOf(const QString &item)
{
    // The number after the last colon; text that is not a number gives 0.
    return item.section(QLatin1Char(':'), -1).toUInt();
}
} // namespace

class TestMultiPing : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void batchReportsEveryAddressOnce_data();
    void batchReportsEveryAddressOnce();
    void invalidAddressFailsWithinTheBatch_data();
    void invalidAddressFailsWithinTheBatch();
    void emptyListStartsNothing();
    void newListWhilePendingJoinsTheBatch();
    void singleAddressKeepsEarlierResults();
    void destroyedWithProbesPending();

private:
    // Runs one batch; requestFinished items as "%1:%2" in emission order, and the batch's result list.
    void runBatch(MultiPing &ping, const QStringList &addresses, QStringList *sorted, QStringList *results);
};

void TestMultiPing::initTestCase()
{
    // Every test needs an ICMP socket, so without one the whole run is skipped.
    if (!canOpenIcmpSocket())
        QSKIP("ICMP sockets need root or net.ipv4.ping_group_range including this user");
}

void TestMultiPing::runBatch(MultiPing &ping, const QStringList &addresses, QStringList *sorted, QStringList *results)
{
    QStringList events;
    // events is a local captured by reference; the disconnect below removes the lambdas before
    // runBatch returns.
    connect(&ping, &MultiPing::requestFinished, this, [&events](const QString &ip, unsigned int value) {
        events.append(QStringLiteral("%1:%2").arg(ip).arg(value));
    });
    QSignalSpy last(&ping, &MultiPing::lastRequestFinished);
    // Connected after the spy, this appends "last", so the final event is "last" only if every
    // requestFinished came before lastRequestFinished.
    connect(&ping, &MultiPing::lastRequestFinished, this, [&events] { events.append(QStringLiteral("last")); });
    ping.sendRequest(addresses);
    // A failing QTRY or QCOMPARE returns from runBatch only, which is why callers check
    // QTest::currentTestFailed afterwards.
    QTRY_COMPARE_WITH_TIMEOUT(last.count(), 1, waitMs);
    disconnect(&ping, nullptr, this, nullptr);
    QCOMPARE(events.takeLast(), QStringLiteral("last"));
    *sorted = events;
    *results = last.at(0).at(0).toStringList();
}

void TestMultiPing::batchReportsEveryAddressOnce_data()
{
    QTest::addColumn<QStringList>("addresses");

    QTest::newRow("one address") << QStringList { QStringLiteral("127.0.0.1") };
    // Ties order by plain text: "127.0.0.10" before "127.0.0.2".
    QTest::newRow("several loopback addresses") << QStringList { QStringLiteral("127.0.0.2"),
        QStringLiteral("127.0.0.10"), QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.3") };
    QTest::newRow("three hundred at once") << loopbackAddresses(300);
}

void TestMultiPing::batchReportsEveryAddressOnce()
{
    QFETCH(QStringList, addresses);

    MultiPing ping;
    ping.setTimeout(echoTimeoutMs);
    QStringList sorted;
    QStringList results;
    runBatch(ping, addresses, &sorted, &results);
    if (QTest::currentTestFailed())
        return;

    // There is one result per address sent. Sorting both lists then checks that each address
    // appears exactly once, duplicates included.
    QCOMPARE(results.size(), addresses.size());
    QStringList completed;
    for (const QString &item : qAsConst(results)) {
        completed.append(addressOf(item));
        const unsigned int value = valueOf(item);
        // A loopback reply takes under a millisecond, which counts as failure; a busy machine may measure more.
        QVERIFY2(value == MultiPing::failedValue || (value >= 1 && value <= 1000), qPrintable(item));
    }
    QStringList expectedAddresses = addresses;
    expectedAddresses.sort();
    completed.sort();
    QCOMPARE(completed, expectedAddresses);

    // requestFinished carries the same items, by value and then by address.
    QStringList expectedSorted = results;
    std::sort(expectedSorted.begin(), expectedSorted.end(), [](const QString &a, const QString &b) {
        return std::make_pair(valueOf(a), addressOf(a)) < std::make_pair(valueOf(b), addressOf(b));
    });
    QCOMPARE(sorted, expectedSorted);
}

void TestMultiPing::invalidAddressFailsWithinTheBatch_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QStringList>("invalid");

    const QString name = QStringLiteral("server.example");
    const QString tooLarge = QStringLiteral("127.0.0.256");
    const QString ipv6 = QStringLiteral("::1");
    QTest::newRow("only invalid") << QStringList { name, tooLarge, QString() }
                                  << QStringList { name, tooLarge, QString() };
    QTest::newRow("invalid first") << QStringList { name, QStringLiteral("127.0.0.1") } << QStringList { name };
    QTest::newRow("IPv6 among IPv4") << QStringList { QStringLiteral("127.0.0.1"), ipv6, QStringLiteral("127.0.0.2") }
                                     << QStringList { ipv6 };
}

void TestMultiPing::invalidAddressFailsWithinTheBatch()
{
    QFETCH(QStringList, addresses);
    QFETCH(QStringList, invalid);

    // Each invalid address must produce exactly this warning. For the empty address the message
    // ends after the colon and space.
    for (const QString &address : qAsConst(invalid))
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Pinger: Not an IPv4 address: ") + address));
    MultiPing ping;
    ping.setTimeout(echoTimeoutMs);
    QStringList sorted;
    QStringList results;
    runBatch(ping, addresses, &sorted, &results);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(results.size(), addresses.size());
    for (const QString &address : qAsConst(invalid))
        QVERIFY(results.contains(address + QStringLiteral(":100000")));
}

void TestMultiPing::emptyListStartsNothing()
{
    MultiPing ping;
    ping.setTimeout(echoTimeoutMs);
    QSignalSpy each(&ping, &MultiPing::requestFinished);
    QSignalSpy last(&ping, &MultiPing::lastRequestFinished);
    // If the empty list ended a batch of its own, a lastRequestFinished with no items would come
    // first and the checks below would fail.
    ping.sendRequest(QStringList());
    ping.sendRequest(QStringList { QStringLiteral("127.0.0.1") });
    QTRY_COMPARE_WITH_TIMEOUT(last.count(), 1, waitMs);
    QCOMPARE(each.count(), 1);
    QCOMPARE(last.at(0).at(0).toStringList().size(), 1);
}

void TestMultiPing::newListWhilePendingJoinsTheBatch()
{
    MultiPing ping;
    ping.setTimeout(echoTimeoutMs);
    QSignalSpy each(&ping, &MultiPing::requestFinished);
    QSignalSpy last(&ping, &MultiPing::lastRequestFinished);
    ping.sendRequest(QStringList { QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2") });
    // Sent before the first two finish, so the third address joins the same batch: one end with
    // three items.
    ping.sendRequest(QStringList { QStringLiteral("127.0.0.3") });
    QTRY_COMPARE_WITH_TIMEOUT(last.count(), 1, waitMs);
    QCOMPARE(each.count(), 3);
    QCOMPARE(last.at(0).at(0).toStringList().size(), 3);
}

void TestMultiPing::singleAddressKeepsEarlierResults()
{
    MultiPing ping;
    ping.setTimeout(echoTimeoutMs);
    QSignalSpy last(&ping, &MultiPing::lastRequestFinished);
    ping.sendRequest(QStringList { QStringLiteral("127.0.0.1") });
    QTRY_COMPARE_WITH_TIMEOUT(last.count(), 1, waitMs);
    // The single-string overload adds to the earlier results. The second end holds both items, in
    // the order the addresses were sent.
    ping.sendRequest(QStringLiteral("127.0.0.2"));
    QTRY_COMPARE_WITH_TIMEOUT(last.count(), 2, waitMs);
    const QStringList results = last.at(1).at(0).toStringList();
    QCOMPARE(results.size(), 2);
    QCOMPARE(addressOf(results.at(0)), QStringLiteral("127.0.0.1"));
    QCOMPARE(addressOf(results.at(1)), QStringLiteral("127.0.0.2"));

    // A new list starts the results afresh.
    ping.sendRequest(QStringList { QStringLiteral("127.0.0.3") });
    QTRY_COMPARE_WITH_TIMEOUT(last.count(), 3, waitMs);
    QCOMPARE(last.at(2).at(0).toStringList().size(), 1);
}

void TestMultiPing::destroyedWithProbesPending()
{
    auto doomed = std::make_unique<MultiPing>();
    doomed->setTimeout(echoTimeoutMs);
    // Destroyed while its 20 probes are outstanding. The test passes when nothing crashes and the
    // new pinger's batch holds exactly its own 20 items.
    doomed->sendRequest(loopbackAddresses(20));
    doomed.reset();

    // The abandoned requests still complete, into nothing, while a later batch runs to its end.
    MultiPing ping;
    ping.setTimeout(echoTimeoutMs);
    QSignalSpy last(&ping, &MultiPing::lastRequestFinished);
    ping.sendRequest(loopbackAddresses(20));
    QTRY_COMPARE_WITH_TIMEOUT(last.count(), 1, waitMs);
    QCOMPARE(last.at(0).at(0).toStringList().size(), 20);
}

QTEST_GUILESS_MAIN(TestMultiPing)
#include "tst_multiping.moc"
