/*
 * Exercises AutoStart and isAutoStartEnabled against a real .desktop entry written under a
 * temporary XDG_CONFIG_HOME. initTestCase points XDG_CONFIG_HOME at the temporary folder before
 * any entry is written, and init deletes the autostart folder before each test so that no entry
 * carries over. The cases cover enabling twice, disabling with no entry present, an entry whose
 * command names another path, and entries edited by hand afterwards.
 */
#include "app/AutoStart.h"
#include "common/Utils.h"
#include "platform/AutoStartEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestAutoStart : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void setTwiceLeavesOneEntry();
    void removeWithoutEntry();
    void movedProgramReadsFalse();
    void entryChangedOutside_data();
    void entryChangedOutside();

private:
    QStringList entries() const;
    // The executable's base name is also the entry's file name, as the path built in
    // entryChangedOutside shows.
    QString entryName() const { return QFileInfo(QCoreApplication::applicationFilePath()).baseName(); }

    // Deleted with the test object, taking every written entry with it.
    QTemporaryDir m_config;
};

void TestAutoStart::initTestCase()
{
    QVERIFY(m_config.isValid());
    // Must be set before the first AutoStart call so the entry lands inside the temporary folder
    // and not in the user's real configuration.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

void TestAutoStart::init()
{
    QDir(m_config.filePath(QStringLiteral("autostart"))).removeRecursively();
}

QStringList TestAutoStart::entries() const
{
    return QDir(m_config.filePath(QStringLiteral("autostart"))).entryList(QDir::Files);
}

void TestAutoStart::setTwiceLeavesOneEntry()
{
    QTest::ignoreMessage(QtInfoMsg, "AutoStart: Set enabled: 'true', status 'true'");
    QVERIFY(AutoStart(true));
    QTest::ignoreMessage(QtInfoMsg, "AutoStart: Set enabled: 'true', status 'true'");
    QVERIFY(AutoStart(true));
    QVERIFY(isAutoStartEnabled());
    QCOMPARE(entries().size(), 1);
    // The stored command is the program path with native separators, wrapped by Utils::quoted;
    // movedProgramReadsFalse shows that a different command makes the entry read as disabled.
    QCOMPARE(Platform::autoStartCommand(entryName()),
        Utils::quoted(QDir::toNativeSeparators(QCoreApplication::applicationFilePath())));

    QTest::ignoreMessage(QtInfoMsg, "AutoStart: Set enabled: 'false', status 'true'");
    QVERIFY(!AutoStart(false));
    QVERIFY(!isAutoStartEnabled());
    QVERIFY(entries().isEmpty());
}

void TestAutoStart::removeWithoutEntry()
{
    QTest::ignoreMessage(QtInfoMsg, "AutoStart: Set enabled: 'false', status 'true'");
    // Disabling with nothing to remove still logs status 'true', so a missing file is not reported
    // as a failure.
    QVERIFY(!AutoStart(false));
}

void TestAutoStart::movedProgramReadsFalse()
{
    QVERIFY(AutoStart(true));
    // The entry still names the old location after the program file moved.
    Platform::setAutoStartCommand(entryName(), Utils::quoted(QStringLiteral("/opt/old/place/") + entryName()));
    // A command naming another path reads as disabled, and enabling again rewrites the entry with
    // the current path.
    QVERIFY(!isAutoStartEnabled());
    QVERIFY(AutoStart(true));
    QVERIFY(isAutoStartEnabled());
}

void TestAutoStart::entryChangedOutside_data()
{
    QTest::addColumn<QByteArray>("added");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("hidden") << QByteArray("Hidden=true\n") << false;
    QTest::newRow("hidden with blanks") << QByteArray("Hidden = true\n") << false;
    QTest::newRow("desktop switch off") << QByteArray("X-GNOME-Autostart-enabled=false\n") << false;
    // Keys under a group other than the main one must not count, so this row expects the entry to
    // stay enabled.
    QTest::newRow("other group hidden") << QByteArray("[Desktop Action Quit]\nHidden=true\n") << true;
    // Appending a different Exec line is expected to make the entry read as disabled.
    QTest::newRow("command replaced") << QByteArray("Exec=/usr/bin/true\n") << false;
}

void TestAutoStart::entryChangedOutside()
{
    QFETCH(QByteArray, added);
    QFETCH(bool, enabled);

    QVERIFY(AutoStart(true));
    const QString path = m_config.filePath(QStringLiteral("autostart/%1.desktop").arg(entryName()));
    QFile file(path);
    // Opening in append mode keeps the entry AutoStart wrote and adds the row's line at its end,
    // the way an outside editor would.
    QVERIFY(file.open(QIODevice::Append | QIODevice::Text));
    file.write(added);
    file.close();
    QCOMPARE(isAutoStartEnabled(), enabled);
}

QTEST_GUILESS_MAIN(TestAutoStart)
#include "tst_autostart.moc"
