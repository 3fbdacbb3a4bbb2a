/*
 * Checks three small UI-facing classes against fixed expectations: two list models and a dashed
 * circle painter. Each list model is wrapped in a ModelWatcher while its rows, per-role data and
 * role-name table are compared. The circle is checked for its colour property and change signal,
 * then painted into an offscreen image. The painted pixels are scanned to find the outline's
 * bounding box, its colour, its empty centre and its dash gaps.
 */
#include "ModelWatcher.h"
#include "common/Settings.h"
#include "models/ComboBoxListModel.h"
#include "models/DashCircle.h"
#include "models/SimpleListModel.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

class TestSmallModels : public QObject {
    Q_OBJECT

private slots:
    void simpleListModel();
    void comboBoxListModel_data();
    void comboBoxListModel();
    void comboBoxUndefined();
    void dashCircleColor();
    void dashCirclePaint_data();
    void dashCirclePaint();
};

void TestSmallModels::simpleListModel()
{
    // The watcher is attached before any query so it observes the model for the whole test.
    SimpleListModel model;
    ModelWatcher watcher(&model);
    QCOMPARE(model.objectName(), QStringLiteral("SimpleListModel"));
    QCOMPARE(model.rowCount(), 3);
    // A valid row index as parent must give zero rows, so the model is flat.
    QCOMPARE(model.rowCount(model.index(0)), 0);
    QVERIFY(model.isEmpty());
    for (int row = 0; row < 3; ++row) {
        const QModelIndex index = model.index(row);
        QCOMPARE(model.data(index, SimpleListModel::Id), QVariant(row));
        QCOMPARE(model.data(index, SimpleListModel::ItemId), QVariant(row));
        QCOMPARE(model.data(index, SimpleListModel::ItemData), QVariant(QStringLiteral("Item %1").arg(row + 1)));
        // Only the three custom roles carry data; the standard display role gives an invalid
        // QVariant.
        QVERIFY(!model.data(index, Qt::DisplayRole).isValid());
    }
    // Role numbers start at Qt::UserRole (256) and run consecutively in declaration order.
    const QHash<int, QByteArray> expectedRoles { { 256, "Id" }, { 257, "ItemId" }, { 258, "ItemData" } };
    QCOMPARE(model.roleNames(), expectedRoles);
}

void TestSmallModels::comboBoxListModel_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::newRow("tcp") << true;
    QTest::newRow("udp") << false;
}

void TestSmallModels::comboBoxListModel()
{
    QFETCH(bool, tcp);
    // The expected rows come straight from the Settings port lists, so a change there needs no
    // change here.
    const QVector<quint16> ports = tcp ? Settings::tcpPorts() : Settings::udpPorts();
    ComboBoxListModel model(tcp);
    ModelWatcher watcher(&model);
    QCOMPARE(model.objectName(), QStringLiteral("ComboBoxListModel"));
    QCOMPARE(model.rowCount(), ports.size());
    QCOMPARE(model.rowCount(model.index(0)), 0);
    // Only the TCP list is expected to begin with port 0, which the model shows as "Auto".
    QCOMPARE(ports.first() == 0, tcp);
    for (int row = 0; row < ports.size(); ++row) {
        const QModelIndex index = model.index(row);
        const QString text = ports.at(row) == 0 ? QStringLiteral("Auto") : QString::number(ports.at(row));
        QCOMPARE(model.data(index, ComboBoxListModel::Id), QVariant(row));
        QCOMPARE(model.data(index, ComboBoxListModel::TextRole), QVariant(text));
        QCOMPARE(model.data(index, ComboBoxListModel::ValueRole).toUInt(), uint(ports.at(row)));
    }
    // Unlike SimpleListModel, these roles start at Qt::UserRole + 1 and use lower-case names.
    const QHash<int, QByteArray> expectedRoles { { 257, "id" }, { 258, "text" }, { 259, "value" } };
    QCOMPARE(model.roleNames(), expectedRoles);
}

void TestSmallModels::comboBoxUndefined()
{
    ComboBoxListModel model(true);
    const QVariant undefined(QStringLiteral("Undefined"));
    // An invalid index and an unknown user role both fall back to the text "Undefined".
    QCOMPARE(model.data(QModelIndex(), ComboBoxListModel::TextRole), undefined);
    QCOMPARE(model.data(model.index(0), Qt::UserRole + 50), undefined);
    // A standard Qt role outside the model's own roles gives an invalid QVariant rather than the
    // fallback text.
    QVERIFY(!model.data(model.index(0), Qt::SizeHintRole).isValid());
}

void TestSmallModels::dashCircleColor()
{
    DashCircle circle;
    QSignalSpy changed(&circle, &DashCircle::colorChanged);
    // Default colour; setting the same value again must not emit colorChanged.
    QCOMPARE(circle.color(), QStringLiteral("#193151"));
    circle.setColor(QStringLiteral("#193151"));
    QCOMPARE(changed.count(), 0);
    circle.setColor(QStringLiteral("#ff0000"));
    QCOMPARE(changed.count(), 1);
    // The signal carries the new colour string as its first argument.
    QCOMPARE(changed.first().first().toString(), QStringLiteral("#ff0000"));
}

void TestSmallModels::dashCirclePaint_data()
{
    QTest::addColumn<qreal>("size");
    QTest::addColumn<int>("diameter");
    QTest::newRow("290") << qreal(290) << 289;
    // A size of 100.9 must paint like a size of 100: the rightmost inked column is 99, one less
    // than the whole-number size, as with 290 giving 289.
    QTest::newRow("fraction truncated") << qreal(100.9) << 99;
}

// The outline's extent, its gaps and its empty inside, from the painted pixels.
void TestSmallModels::dashCirclePaint()
{
    QFETCH(qreal, size);
    QFETCH(int, diameter);
    DashCircle circle;
    circle.setColor(QStringLiteral("#ff0000"));
    circle.setSize(QSizeF(size, size));
    // The image is larger than either test size, so nothing is clipped and every inked pixel
    // belongs to the outline.
    QImage image(320, 320, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        // The painter is scoped so it ends before the pixels are read.
        circle.paint(&painter);
    }

    QRect painted;
    bool onlyRed = true;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            // Uniting with the empty starting rectangle yields the first pixel's rectangle, so
            // painted grows to the bounding box of all inked pixels.
            painted |= QRect(x, y, 1, 1);
            // Antialiased edge pixels may be only partly opaque, so only nonzero red with zero
            // green and blue is required.
            onlyRed = onlyRed && qRed(pixel) > 0 && qGreen(pixel) == 0 && qBlue(pixel) == 0;
        }
    }
    QVERIFY(onlyRed);
    // The outline starts at three o'clock, so the rightmost column is inked exactly; the other edges may fall
    // into a dash gap by a pixel.
    QCOMPARE(painted.right(), diameter);
    QVERIFY2(painted.left() <= 1 && painted.top() <= 1,
        qPrintable(QStringLiteral("%1,%2").arg(painted.left()).arg(painted.top())));
    QVERIFY2(painted.bottom() >= diameter - 1 && painted.bottom() <= diameter,
        qPrintable(QString::number(painted.bottom())));
    // For 289 the centre pixel is (144, 144); it must stay transparent, so the circle is an
    // outline, not a filled disc.
    QCOMPARE(qAlpha(image.pixel(diameter / 2, diameter / 2)), 0);

    // Walk the circle: a dashed outline leaves gaps, a solid one would not.
    const qreal radius = diameter / 2.0;
    int blank = 0;
    int inked = 0;
    for (int step = 0; step < 360; ++step) {
        const qreal angle = qDegreesToRadians(qreal(step));
        // Samples one pixel per degree on the circle through the box; at 0 degrees with diameter
        // 289 this is (289, 144), the inked rightmost column.
        const QPoint point(qFloor(radius + radius * qCos(angle)), qFloor(radius + radius * qSin(angle)));
        qAlpha(image.pixel(point)) > 0 ? ++inked : ++blank;
    }
    // More than a quarter of the 360 samples must be inked and more than a quarter blank.
    QVERIFY2(inked > 90 && blank > 90, qPrintable(QStringLiteral("%1 inked, %2 blank").arg(inked).arg(blank)));
}

QTEST_MAIN(TestSmallModels)
#include "tst_smallmodels.moc"
