/*
 * Checks Update::parseNewVersion against sample updater output. The value of a version attribute
 * comes back when it holds digits, dots or commas. An empty string comes back when there is no
 * such attribute, when the value holds letters, or when the no-updates sentence appears anywhere
 * in the text.
 */
#include "update/Update.h"

#include <QtTest>

class TestUpdate : public QObject {
    Q_OBJECT

private slots:
    void newVersion_data();
    void newVersion();
};

void TestUpdate::newVersion_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("version");

    QTest::newRow("update listed") << "<updates><update name=\"b\" version=\"2.1.0\" size=\"1\"/></updates>"
                                   << "2.1.0";
    QTest::newRow("commas kept") << "version=\"2,1.0\""
                                 << "2,1.0";
    // The sentence wins even over a well-formed version attribute later in the same text.
    QTest::newRow("no updates sentence wins") << "There are currently no updates available. version=\"2.1.0\""
                                              << "";
    QTest::newRow("no version attribute") << "Error: network"
                                          << "";
    QTest::newRow("letters are not a version") << "version=\"2.1-beta\""
                                               << "";
}

void TestUpdate::newVersion()
{
    QFETCH(QString, output);
    QFETCH(QString, version);
    QCOMPARE(Update::parseNewVersion(output), version);
}

QTEST_APPLESS_MAIN(TestUpdate)
#include "tst_update.moc"
