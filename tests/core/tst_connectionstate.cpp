/*
 * Checks `ConnectionState::name` and `ConnectionState::text` for every state id, for ids outside
 * the known range, and for the quoted form of the name. Each row stores the id as an int and casts
 * it, so values outside the enum can be passed.
 */
#include "core/ConnectionState.h"

#include <QtTest>

class TestConnectionState : public QObject {
    Q_OBJECT

private slots:
    void namesAndTexts_data();
    void namesAndTexts();
    void quotedName();
};

void TestConnectionState::namesAndTexts_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    // The text adds "..." to the states that are in progress, apart from Preparing, and "!" to
    // Error. The other states use the name unchanged.
    QTest::newRow("Disconnected") << 0 << "Disconnected"
                                  << "Disconnected";
    QTest::newRow("Preparing has no dots") << 1 << "Preparing"
                                           << "Preparing";
    QTest::newRow("Connecting") << 2 << "Connecting"
                                << "Connecting...";
    QTest::newRow("Connected") << 3 << "Connected"
                               << "Connected";
    QTest::newRow("Disconnecting") << 4 << "Disconnecting"
                                   << "Disconnecting...";
    QTest::newRow("Reconnecting") << 5 << "Reconnecting"
                                  << "Reconnecting...";
    QTest::newRow("Error") << 6 << "Error"
                           << "Error!";
    QTest::newRow("Unknown") << 7 << "Unknown"
                             << "Unknown";
    // Ids 9 and -1 fall back to "Unknown" for both the name and the text, the same as id 7.
    QTest::newRow("out of range above") << 9 << "Unknown"
                                        << "Unknown";
    QTest::newRow("out of range below") << -1 << "Unknown"
                                        << "Unknown";
}

void TestConnectionState::namesAndTexts()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QString, text);
    const auto state = static_cast<ConnectionState::Id>(id);
    QCOMPARE(ConnectionState::name(state), name);
    QCOMPARE(ConnectionState::text(state), text);
}

void TestConnectionState::quotedName()
{
    // With the second argument true, the name is wrapped in single quotes.
    QCOMPARE(ConnectionState::name(ConnectionState::Connected, true), QStringLiteral("'Connected'"));
}

// No application object is needed, because only string functions are called.
QTEST_APPLESS_MAIN(TestConnectionState)
#include "tst_connectionstate.moc"
