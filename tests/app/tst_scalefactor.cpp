/*
 * Checks chooseScaleFactor, which maps a measured scale percentage and a physical screen height to
 * a Qt scale factor plus a pass-through flag. It also checks how setupScaleFactor treats scale
 * variables already present in the environment. Every row passes the same 650 as the third
 * argument, so rows differ only in the measured value and the height.
 */
#include "app/ScaleFactor.h"

#include <QtTest>

class TestScaleFactor : public QObject {
    Q_OBJECT

private slots:
    void tableWalk_data();
    void tableWalk();
    void existingScaleFactorIsKept();
};

void TestScaleFactor::tableWalk_data()
{
    QTest::addColumn<double>("measured");
    QTest::addColumn<int>("physicalHeight");
    QTest::addColumn<float>("factor");
    QTest::addColumn<bool>("passThrough");

    QTest::newRow("100 %") << 100.0 << 1080 << 1.0f << false;
    QTest::newRow("109.9 % stays at 100") << 109.9 << 2000 << 1.0f << false;
    QTest::newRow("110 % threshold goes up to 120") << 110.0 << 2000 << 1.2f << false;
    QTest::newRow("122 % tie goes up to 125") << 122.0 << 2000 << 1.25f << false;
    // With the same measured value the result drops as the height shrinks, so the height is
    // checked at each step of the walk down.
    QTest::newRow("125 % on 768 lines walks down to 100") << 125.0 << 768 << 1.0f << false;
    QTest::newRow("125 % on 1080 lines fits") << 125.0 << 1080 << 1.25f << false;
    QTest::newRow("150 % on 1080 lines walks to 125") << 150.0 << 1080 << 1.25f << false;
    QTest::newRow("150 % on 900 lines walks to 100") << 150.0 << 900 << 1.0f << false;
    // From 250 up to just under 475 the result is a pass-through with factor 1.0; from 475 on, a
    // plain 1.0 comes back without pass-through.
    QTest::newRow("250 % on 2160 lines") << 250.0 << 2160 << 1.0f << true;
    QTest::newRow("just below 475") << 474.9 << 4320 << 1.0f << true;
    QTest::newRow("475 % starts at 100") << 475.0 << 4320 << 1.0f << false;
    QTest::newRow("600 % starts at 100") << 600.0 << 4320 << 1.0f << false;
    // Five visits from 200 end at 150 without trying 140.
    QTest::newRow("200 % on a tiny screen") << 200.0 << 100 << 1.5f << false;
}

void TestScaleFactor::tableWalk()
{
    QFETCH(double, measured);
    QFETCH(int, physicalHeight);
    QFETCH(float, factor);
    QFETCH(bool, passThrough);

    const ScaleChoice choice = chooseScaleFactor(measured, physicalHeight, 650);
    QCOMPARE(choice.factor, factor);
    QCOMPARE(choice.passThrough, passThrough);
}

void TestScaleFactor::existingScaleFactorIsKept()
{
    // An existing QT_SCALE_FACTOR must survive untouched, while a missing rounding policy is
    // filled in with Floor.
    qputenv("QT_SCALE_FACTOR", "1.75");
    qunsetenv("QT_SCALE_FACTOR_ROUNDING_POLICY");
    setupScaleFactor(650);
    QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("1.75"));
    QCOMPARE(qgetenv("QT_SCALE_FACTOR_ROUNDING_POLICY"), QByteArray("Floor"));

    // A rounding policy that is already set is kept as well.
    qputenv("QT_SCALE_FACTOR_ROUNDING_POLICY", "Round");
    setupScaleFactor(650);
    QCOMPARE(qgetenv("QT_SCALE_FACTOR_ROUNDING_POLICY"), QByteArray("Round"));
}

QTEST_APPLESS_MAIN(TestScaleFactor)
#include "tst_scalefactor.moc"
