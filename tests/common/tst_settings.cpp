/*
 * Tests Settings against the real native QSettings store: defaults, validation of stored values on
 * load, persistence across instances, fixed key names, bounds on port and language indexes, change
 * signals, recent servers and favorites, port selection, and how the MTU and launch-on-startup
 * settings reach the system. init clears the store before every test, so each test starts from
 * defaults, and QStandardPaths test mode moves standard locations away from the user's own.
 * writeRaw and rawStore bypass Settings to plant or inspect raw values. captureLine collects log
 * lines where their exact order and count matter.
 */
#include "app/AutoStart.h"
#include "common/Settings.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

namespace {
// Filled by captureLine while it is the installed message handler; the test clears it before use.
QStringList capturedLines;

void captureLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLines << message;
}

// Uses the same scope and names Settings loads from, so clearing or reading this store acts on the
// data Settings sees.
QSettings rawStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("VPN"), QStringLiteral("Velotrask"));
}

void writeRaw(const QString &key, const QVariant &value)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("VPN"), QStringLiteral("Velotrask"));
    store.setValue(key, value);
    // sync writes the value out before the next Settings instance reads the store.
    store.sync();
}
} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void defaults();
    void loadValidation_data();
    void loadValidation();
    void savedSettingsSurviveRestart();
    void storeKeepsItsKeyNames();
    void portIndexBounds_data();
    void portIndexBounds();
    void languageIndex();
    void credentialsAreSimplified();
    void recentServersKeepLastThree_data();
    void recentServersKeepLastThree();
    void recentServersAsServers();
    void favorites();
    void currentPort_data();
    void currentPort();
    void themeditorUrlKeepsFolder();
    void mtuAppliedToEveryInterface();
    void launchAppOnStartupFollowsEntry();
};

void TestSettings::initTestCase()
{
    // Also redirects DocumentsLocation, the themeditor default, so the expected URLs are test
    // paths.
    QStandardPaths::setTestModeEnabled(true);
}

void TestSettings::init()
{
    QSettings store = rawStore();
    // Cleared and synced before every test, so no test sees values another one saved.
    store.clear();
    store.sync();
}

void TestSettings::defaults()
{
    Settings settings;
    QCOMPARE(settings.allowAccessToLocalDevices(), true);
    QCOMPARE(settings.autoReconnectionOnError(), true);
    QCOMPARE(settings.autoUpdateEnabled(), true);
    QCOMPARE(settings.connectToLastLocation(), false);
    QCOMPARE(settings.currentServerId(), QString());
    QCOMPARE(settings.ipv6Enabled(), false);
    QCOMPARE(settings.killswitchEnabled(), true);
    QCOMPARE(settings.language(), QString());
    QCOMPARE(settings.languageIndex(), 0);
    QCOMPARE(settings.mtuSize(), 0);
    QCOMPARE(settings.networkProtocol(), int(Settings::ProtocolWireGuard));
    QCOMPARE(settings.password(), QString());
    QCOMPARE(settings.showNotifications(), true);
    QCOMPARE(settings.startMinimized(), 0);
    QCOMPARE(settings.userName(), QString());
    QCOMPARE(settings.tcpPortIndex(), 0);
    QCOMPARE(settings.udpPortIndex(), 0);
    QCOMPARE(settings.favorites(), QStringList());
    QCOMPARE(settings.recentServers(), QStringList());
    QCOMPARE(settings.themeditorLastOpenedUrl(),
        QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    // The TCP list starts with 0, which the port tests show as auto; tcpPortsWithoutAuto is the
    // same list without it.
    QCOMPARE(settings.allowedTcpPortsList(),
        QStringList({ "0", "20", "21", "23", "53", "80", "110", "143", "3389", "8080" }));
    QCOMPARE(settings.allowedUdpPortsList(), QStringList({ "53", "88", "123" }));
    QCOMPARE(settings.tcpPortsWithoutAuto(), QVector<quint16>({ 20, 21, 23, 53, 80, 110, 143, 3389, 8080 }));
    // Twelve names, so valid language indexes run from 0 to 11 and setLanguageIndex(12) is out of
    // range.
    QCOMPARE(settings.languageList().size(), 12);
    QCOMPARE(settings.languageList().first(), QStringLiteral("English"));
    QCOMPARE(settings.languageList().last(), QStringLiteral("简体中文"));
    QCOMPARE(settings.defaultMtuSize(), 1500);
    QCOMPARE(settings.titleName(), QStringLiteral("Brisvane VPN"));
    // False while the user name and password are both empty.
    QVERIFY(!settings.vaildCredentials());
    QVERIFY(settings.isWritable());
}

void TestSettings::loadValidation_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("expected");

    const QByteArray serverId = "currentServerId";
    // Server ids are kept when they look like an IPv4 address, a country code or a host name; a
    // braced UUID or text with a blank is cleared to empty.
    QTest::newRow("server id IPv4 kept") << "currentServerId" << QVariant("10.8.0.1") << serverId
                                         << QVariant("10.8.0.1");
    QTest::newRow("server id country kept") << "currentServerId" << QVariant("de") << serverId << QVariant("de");
    QTest::newRow("server id host kept") << "currentServerId" << QVariant("nl-ams.brisvane.test") << serverId
                                         << QVariant("nl-ams.brisvane.test");
    QTest::newRow("server id UUID cleared")
        << "currentServerId" << QVariant("{2b5e0f1c-7a3d-4c9e-8f21-6d0a4b3c2e1f}") << serverId << QVariant(QString());
    QTest::newRow("server id with blank cleared")
        << "currentServerId" << QVariant("bad host") << serverId << QVariant(QString());
    QTest::newRow("tcp index last kept") << "tcpPortIndex" << QVariant(9) << QByteArray("tcpPortIndex") << QVariant(9);
    // An index equal to the list length is reset to 0, while the last valid index (9 for TCP, 2
    // for UDP) is kept.
    QTest::newRow("tcp index at length reset")
        << "tcpPortIndex" << QVariant(10) << QByteArray("tcpPortIndex") << QVariant(0);
    QTest::newRow("udp index last kept") << "udpPortIndex" << QVariant(2) << QByteArray("udpPortIndex") << QVariant(2);
    QTest::newRow("udp index at length reset")
        << "udpPortIndex" << QVariant(3) << QByteArray("udpPortIndex") << QVariant(0);
    QTest::newRow("unknown language cleared")
        << "language" << QVariant("xx") << QByteArray("language") << QVariant(QString());
    QTest::newRow("known language kept") << "language" << QVariant("ru") << QByteArray("language") << QVariant("ru");
    QTest::newRow("protocol kept") << "networkProtocol" << QVariant(1) << QByteArray("networkProtocol") << QVariant(1);
    // A value of the wrong type reads as the QVariant conversion result, zero or false, not as the
    // default; killswitchEnabled defaults to true yet reads false here.
    QTest::newRow("text as int reads zero") << "mtuSize" << QVariant("large") << QByteArray("mtuSize") << QVariant(0);
    QTest::newRow("text as bool reads false")
        << "killswitchEnabled" << QVariant("maybe") << QByteArray("killswitchEnabled") << QVariant(false);
    QTest::newRow("stored false read") << "showNotifications" << QVariant(false) << QByteArray("showNotifications")
                                       << QVariant(false);
    // Credentials that cannot be decrypted, whether plain text or a record of another version,
    // read as empty.
    QTest::newRow("password not Base64") << "password" << QVariant("plain password") << QByteArray("password")
                                         << QVariant(QString());
    QTest::newRow("user name of other version")
        << "userName" << QVariant(QString::fromLatin1(QByteArray::fromHex("0202b578d3").toBase64()))
        << QByteArray("userName") << QVariant(QString());
}

void TestSettings::loadValidation()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, expected);

    // A valid MTU is planted with every row, so the final check shows that one rejected value
    // leaves the others intact; the mtuSize row overwrites it.
    writeRaw(QStringLiteral("Settings/mtuSize"), 1400);
    writeRaw(QStringLiteral("Settings/") + key, stored);
    Settings settings;
    const QVariant actual
        = property == "currentServerId" ? QVariant(settings.currentServerId()) : settings.property(property);
    // Compared as strings so that the ints, bools and strings in the rows all compare the same
    // way.
    QCOMPARE(actual.toString(), expected.toString());
    // One bad value loses nothing else.
    if (key != QLatin1String("mtuSize"))
        QCOMPARE(settings.mtuSize(), 1400);
}

void TestSettings::savedSettingsSurviveRestart()
{
    {
        // The block ends this instance before the file is read and a second instance loads it.
        Settings settings;
        settings.setAllowAccessToLocalDevices(false);
        settings.setAutoReconnectionOnError(false);
        settings.setAutoUpdateEnabled(false);
        settings.setConnectToLastLocation(true);
        settings.setIpv6Enabled(true);
        settings.setKillswitchEnabled(false);
        settings.setLanguage(QStringLiteral("jp"));
        settings.setMtuSize(1380);
        settings.setNetworkProtocol(Settings::ProtocolTcp);
        // The password has non-ASCII characters and single blanks, so it comes back unchanged;
        // only runs of whitespace would be collapsed.
        settings.setPassword(QStringLiteral("pä$$ wörd"));
        settings.setShowNotifications(false);
        settings.setStartMinimized(2);
        settings.setUserName(QStringLiteral("alice"));
        settings.setTcpPortIndex(8);
        settings.setUdpPortIndex(2);
        settings.setThemeditorLastOpenedUrl(QUrl::fromLocalFile(QStringLiteral("/themes/dark/theme.ini")));
        settings.saveThemeditorSettings();
        // Only the themeditor URL and the server id get explicit save calls; every other value is
        // expected back in the second instance from its setter alone.
        settings.saveCurrentServerId(QStringLiteral("10.8.0.1"));
    }

    const QString file = rawStore().fileName();
    QFile stored(file);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    const QByteArray text = stored.readAll();
    // Neither the name nor the password may appear in readable form in the file, whether as UTF-8
    // or as the escaped form of ö.
    QVERIFY(!text.contains("alice"));
    QVERIFY(!text.contains("wörd") && !text.contains("w\\xf6rd"));
    // The store file must not be readable by group or others.
    QCOMPARE(QFile::permissions(file) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    Settings settings;
    QCOMPARE(settings.allowAccessToLocalDevices(), false);
    QCOMPARE(settings.autoReconnectionOnError(), false);
    QCOMPARE(settings.autoUpdateEnabled(), false);
    QCOMPARE(settings.connectToLastLocation(), true);
    QCOMPARE(settings.currentServerId(), QStringLiteral("10.8.0.1"));
    QCOMPARE(settings.ipv6Enabled(), true);
    QCOMPARE(settings.killswitchEnabled(), false);
    QCOMPARE(settings.language(), QStringLiteral("jp"));
    QCOMPARE(settings.mtuSize(), 1380);
    QCOMPARE(settings.networkProtocol(), int(Settings::ProtocolTcp));
    QCOMPARE(settings.password(), QStringLiteral("pä$$ wörd"));
    QCOMPARE(settings.showNotifications(), false);
    QCOMPARE(settings.startMinimized(), 2);
    QCOMPARE(settings.userName(), QStringLiteral("alice"));
    QCOMPARE(settings.tcpPortIndex(), 8);
    QCOMPARE(settings.udpPortIndex(), 2);
    // A file URL is stored as its folder, so theme.ini is gone after reloading.
    QCOMPARE(settings.themeditorLastOpenedUrl(), QUrl::fromLocalFile(QStringLiteral("/themes/dark")));
    QVERIFY(settings.vaildCredentials());
}

// Stores written by earlier installations must stay readable, so the key names are fixed.
void TestSettings::storeKeepsItsKeyNames()
{
    {
        Settings settings;
        settings.storeFavorite(QStringLiteral("de"), true);
        settings.setUserName(QStringLiteral("alice"));
        settings.saveGeneralSettings();
        settings.saveThemeditorSettings();
    }

    QSettings store = rawStore();
    QCOMPARE(store.childGroups(), QStringList({ "Settings", "Themeditor" }));
    store.beginGroup(QStringLiteral("Settings"));
    QStringList keys = store.childKeys();
    keys.sort();
    // autoReconnectToVpn is the stored name behind autoReconnectionOnError; every other key
    // matches its property name.
    QCOMPARE(keys,
        QStringList({ "allowAccessToLocalDevices", "autoReconnectToVpn", "autoUpdateEnabled", "connectToLastLocation",
            "currentServerId", "favorites", "ipv6Enabled", "killswitchEnabled", "language", "mtuSize",
            "networkProtocol", "password", "showNotifications", "startMinimized", "tcpPortIndex", "udpPortIndex",
            "userName" }));
    // The user name is stored as Base64 of a cipher record whose first two bytes are version 3 and
    // the checksum flag.
    const QByteArray userName = QByteArray::fromBase64(store.value(QStringLiteral("userName")).toString().toLatin1());
    QCOMPARE(userName.left(2), QByteArray::fromHex("0302"));
    store.endGroup();
    // The themeditor URL is written even when unchanged, as the documents folder.
    QCOMPARE(store.value(QStringLiteral("Themeditor/themeditorLastOpenedUrl")).toUrl(),
        QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
}

void TestSettings::portIndexBounds_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("held");

    QTest::newRow("tcp last") << QByteArray("tcpPortIndex") << 9 << 9;
    QTest::newRow("tcp at length") << QByteArray("tcpPortIndex") << 10 << 0;
    QTest::newRow("tcp negative") << QByteArray("tcpPortIndex") << -1 << 0;
    QTest::newRow("udp last") << QByteArray("udpPortIndex") << 2 << 2;
    QTest::newRow("udp at length") << QByteArray("udpPortIndex") << 3 << 0;
}

void TestSettings::portIndexBounds()
{
    QFETCH(QByteArray, property);
    QFETCH(int, index);
    QFETCH(int, held);

    Settings settings;
    // Starting from 1 makes a held value of 1 a non-change, which is why the expected signal count
    // is 0 only in that case.
    settings.setProperty(property, 1);
    const QMetaProperty meta = settings.metaObject()->property(settings.metaObject()->indexOfProperty(property));
    QSignalSpy changed(&settings, meta.notifySignal());
    // setProperty succeeds even when the value is rejected; the setter then holds 0 instead, which
    // changes the value from 1 and emits.
    QVERIFY(settings.setProperty(property, index));
    QCOMPARE(settings.property(property).toInt(), held);
    QCOMPARE(changed.count(), held == 1 ? 0 : 1);
}

void TestSettings::languageIndex()
{
    Settings settings;
    QSignalSpy changed(&settings, &Settings::languageChanged);

    // Index 3 maps to the code es in the order of the language list.
    settings.setLanguageIndex(3);
    QCOMPARE(settings.language(), QStringLiteral("es"));
    QCOMPARE(settings.languageIndex(), 3);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toString(), QStringLiteral("es"));

    // 12 and -1 are out of range and change nothing, and setting 3 again is no change, so the
    // count stays at one.
    settings.setLanguageIndex(12);
    settings.setLanguageIndex(-1);
    settings.setLanguageIndex(3);
    QCOMPARE(settings.language(), QStringLiteral("es"));
    QCOMPARE(changed.count(), 1);

    settings.setLanguage(QStringLiteral("xx"));
    // An unknown code reads as index 0.
    QCOMPARE(settings.languageIndex(), 0);
}

void TestSettings::credentialsAreSimplified()
{
    Settings settings;
    QSignalSpy passwordChanged(&settings, &Settings::passwordChanged);
    QSignalSpy userNameChanged(&settings, &Settings::userNameChanged);

    // Leading, trailing and repeated blanks, tabs included, are reduced to single spaces; only a
    // change in the reduced value emits passwordChanged.
    settings.setPassword(QStringLiteral("  open \t  sesame "));
    QCOMPARE(settings.password(), QStringLiteral("open sesame"));
    QCOMPARE(passwordChanged.count(), 1);
    settings.setPassword(QStringLiteral("open sesame"));
    settings.setPassword(QStringLiteral(" open  sesame"));
    QCOMPARE(passwordChanged.count(), 1);

    // A blank user name reduces to empty, the same as the current value, so no signal fires.
    settings.setUserName(QStringLiteral("   "));
    QCOMPARE(settings.userName(), QString());
    QCOMPARE(userNameChanged.count(), 0);
    QVERIFY(!settings.vaildCredentials());
    settings.setUserName(QStringLiteral(" bob "));
    QCOMPARE(userNameChanged.count(), 1);
    // Credentials count as valid once a non-empty user name joins the password set above.
    QVERIFY(settings.vaildCredentials());
}

void TestSettings::recentServersKeepLastThree_data()
{
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QStringList>("kept");

    QTest::newRow("three kept") << QStringList({ "A", "B", "C" }) << QStringList({ "A", "B", "C" });
    QTest::newRow("four drop the first") << QStringList({ "A", "B", "C", "D" }) << QStringList({ "B", "C", "D" });
    // Only the last three distinct ids are kept, and a repeated id keeps the position of its first
    // occurrence.
    QTest::newRow("duplicates dropped first") << QStringList({ "A", "B", "A", "C" }) << QStringList({ "A", "B", "C" });
}

void TestSettings::recentServersKeepLastThree()
{
    QFETCH(QStringList, saved);
    QFETCH(QStringList, kept);

    {
        Settings settings;
        // The info line lists the kept ids joined by commas, so it also checks what was saved.
        QTest::ignoreMessage(QtInfoMsg,
            qPrintable(QStringLiteral("Settings: Save recent servers: %1").arg(kept.join(QLatin1Char(',')))));
        settings.saveRecentServers(saved);
    }
    QCOMPARE(Settings().recentServers(), kept);
}

void TestSettings::recentServersAsServers()
{
    // ip and id are set to the same value, so the stored recent ids match these servers.
    const auto server = [](const QString &id, const QString &city) {
        Server entry;
        entry.ip = id;
        entry.id = id;
        entry.city = city;
        return entry;
    };
    const Server first = server(QStringLiteral("10.0.0.1"), QStringLiteral("Oslo"));
    const Server second = server(QStringLiteral("10.0.0.2"), QStringLiteral("Rome"));
    const Server third = server(QStringLiteral("10.0.0.3"), QStringLiteral("Lima"));
    const Server country = Server::makeCountryEntry(QStringLiteral("nl"));

    QTest::ignoreMessage(
        QtInfoMsg, qPrintable(QStringLiteral("Settings: Save recent servers: 10.0.0.2,10.0.0.3,%1").arg(country.id)));
    // second appears twice. Keeping first occurrences gives first, second, third, country, and the
    // last three of those are second, third, country, as the log line expects.
    Settings().saveRecentServers(Servers { first, second, third, country, second });

    // Stored order wins over list order; ids no longer in the list are passed over.
    const Servers all { country, first, third, second };
    QCOMPARE(Settings().loadRecentServers(all), (Servers { second, third, country }));
    // Ids missing from the passed list, third and the country here, are skipped, leaving only
    // second.
    QCOMPARE(Settings().loadRecentServers(Servers { first, second }), Servers { second });
}

void TestSettings::favorites()
{
    {
        Settings settings;
        // Storing an existing favorite again adds no duplicate, passing false removes it, and a
        // new instance created after this one ends sees the result.
        settings.storeFavorite(QStringLiteral("10.8.0.1"), true);
        settings.storeFavorite(QStringLiteral("de"), true);
        settings.storeFavorite(QStringLiteral("10.8.0.1"), true);
        QCOMPARE(settings.favorites(), QStringList({ "10.8.0.1", "de" }));
        settings.storeFavorite(QStringLiteral("10.8.0.1"), false);
        QCOMPARE(settings.favorites(), QStringList({ "de" }));
    }
    QCOMPARE(Settings().favorites(), QStringList({ "de" }));
}

void TestSettings::currentPort_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("tcpIndex");
    QTest::addColumn<int>("udpIndex");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("text");

    // Protocol 0 takes from the UDP list and 1 from the TCP list, where index 0 is auto. Protocols
    // 2 and 3 have fixed ports, and an unknown protocol reads as auto whatever the indexes are.
    QTest::newRow("udp first") << 0 << 0 << 0 << 53 << "53";
    QTest::newRow("udp last") << 0 << 0 << 2 << 123 << "123";
    QTest::newRow("tcp auto") << 1 << 0 << 0 << 0 << "auto";
    QTest::newRow("tcp 8080") << 1 << 9 << 0 << 8080 << "8080";
    QTest::newRow("stealth") << 2 << 0 << 0 << 443 << "443";
    QTest::newRow("wireguard") << 3 << 0 << 0 << 55888 << "55888";
    QTest::newRow("unknown protocol") << 4 << 3 << 1 << 0 << "auto";
}

void TestSettings::currentPort()
{
    QFETCH(int, protocol);
    QFETCH(int, tcpIndex);
    QFETCH(int, udpIndex);
    QFETCH(int, port);
    QFETCH(QString, text);

    Settings settings;
    settings.setNetworkProtocol(protocol);
    settings.setTcpPortIndex(tcpIndex);
    settings.setUdpPortIndex(udpIndex);
    QCOMPARE(int(settings.currentPort()), port);
    QCOMPARE(settings.currentPortText(), text);
    // isAutoPort is true exactly when the port is 0.
    QCOMPARE(settings.isAutoPort(), port == 0);
}

void TestSettings::themeditorUrlKeepsFolder()
{
    Settings settings;
    QSignalSpy changed(&settings, &Settings::themeditorLastOpenedUrlChanged);
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/themes/light/theme.ini"));
    // Both calls emit, even though the second leaves the held folder as it was.
    settings.setThemeditorLastOpenedUrl(file);
    settings.setThemeditorLastOpenedUrl(file);
    QCOMPARE(settings.themeditorLastOpenedUrl(), QUrl::fromLocalFile(QStringLiteral("/themes/light")));
    QCOMPARE(changed.count(), 2);
}

void TestSettings::mtuAppliedToEveryInterface()
{
    // Indexes that name no interface, so nothing on the machine changes; each try is logged.
    const QString applied = QStringLiteral("Utils: 'Set mtu size' command finished with code: -1");
    Settings settings;
    settings.setNetworkInterfaces({ { QStringLiteral("tap0"), 2000000001 }, { QStringLiteral("tap1"), 2000000002 } });
    QSignalSpy changed(&settings, &Settings::mtuSizeChanged);

    capturedLines.clear();
    // The handler is swapped in only around these calls, so the captured lines are exactly those
    // the MTU changes log.
    const QtMessageHandler previous = qInstallMessageHandler(captureLine);
    settings.setMtuSize(1400);
    settings.setMtuSize(1400);
    settings.setNetworkInterfaces({});
    settings.setMtuSize(0);
    qInstallMessageHandler(previous);

    // Two lines: 1400 runs once for each of the two interfaces, the repeated 1400 is no change,
    // and 0 with no interfaces runs nothing; the signal fires for 1400 and for 0.
    QCOMPARE(capturedLines, QStringList({ applied, applied }));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(settings.mtuSize(), 0);
}

void TestSettings::launchAppOnStartupFollowsEntry()
{
    // Removes any entry first so the setting starts false; Settings reads the entry itself rather
    // than a stored value.
    AutoStart(false);
    Settings settings;
    QSignalSpy changed(&settings, &Settings::launchAppOnStartupChanged);
    QVERIFY(!settings.launchAppOnStartup());

    AutoStart(true);
    // Creating the entry from outside changes the reading without a signal, and setting true again
    // is no change.
    QVERIFY(settings.launchAppOnStartup());
    settings.setLaunchAppOnStartup(true);
    QCOMPARE(changed.count(), 0);

    // Setting false removes the entry and emits once, with false.
    settings.setLaunchAppOnStartup(false);
    QVERIFY(!isAutoStartEnabled());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toBool(), false);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
