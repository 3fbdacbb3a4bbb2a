/*
 * Checks that SystemTray::greyImage keeps the ARGB32 format and turns every pixel into a grey of
 * lower alpha, using one-colour 2×1 images.
 */
#include "app/SystemTray.h"

#include <QImage>
#include <QtTest>

class TestSystemTray : public QObject {
    Q_OBJECT

private slots:
    void greyPicture_data();
    void greyPicture();
};

void TestSystemTray::greyPicture_data()
{
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<QRgb>("grey");

    // Opaque input comes back with alpha 85, a third of 255; the row with alpha 2 gets 0, because
    // a third of 2 rounds down.
    QTest::newRow("opaque white") << qRgba(255, 255, 255, 255) << qRgba(255, 255, 255, 85);
    QTest::newRow("pure red") << qRgba(255, 0, 0, 255) << qRgba(87, 87, 87, 85);
    QTest::newRow("pure green") << qRgba(0, 255, 0, 255) << qRgba(127, 127, 127, 85);
    QTest::newRow("alpha rounds down") << qRgba(0, 0, 255, 2) << qRgba(39, 39, 39, 0);
}

void TestSystemTray::greyPicture()
{
    QFETCH(QRgb, colour);
    QFETCH(QRgb, grey);
    // Non-premultiplied input, as the icon file is read.
    QImage image(2, 1, QImage::Format_ARGB32);
    image.fill(colour);
    const QImage result = SystemTray::greyImage(image);
    QCOMPARE(result.format(), QImage::Format_ARGB32);
    // The second column is read so the check fails if only the first pixel were converted.
    QCOMPARE(result.pixel(1, 0), grey);
}

QTEST_GUILESS_MAIN(TestSystemTray)
#include "tst_systemtray.moc"
