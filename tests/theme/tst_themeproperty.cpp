/*
 * Checks ThemeProperty's constructors, its equality operators and its type and section text
 * lookups with data-driven Qt tests. Each `_data` slot fills a table of rows, and the slot of the
 * same name fetches one row at a time and compares. Sections are checked through
 * `std::bitset::to_string`, which prints the highest bit first.
 */
#include "theme/ThemeProperty.h"

#include <QtTest>

class TestThemeProperty : public QObject {
    Q_OBJECT

private slots:
    void constructorsFillEveryField_data();
    void constructorsFillEveryField();
    void equalityComparesEveryField_data();
    void equalityComparesEveryField();
    void texts_data();
    void texts();
};

void TestThemeProperty::constructorsFillEveryField_data()
{
    QTest::addColumn<ThemeProperty>("property");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("sections");

    // The expected string has only bit 5 set. The test also checks that type equals 1, so this row
    // passes only if Float is 1.
    QTest::newRow("single section") << ThemeProperty(QStringLiteral("n"), QStringLiteral("v"),
        ThemeProperty::SectionSwitch, QStringLiteral("c"), ThemeProperty::Float)
                                    << QStringLiteral("c") << QStringLiteral("00000100000");
    // Section 0 is the lowest bit, so it shows as the rightmost character of the 11-character
    // string.
    QTest::newRow("first section") << ThemeProperty(QStringLiteral("n"), QStringLiteral("v"), 0, QStringLiteral("c"), 1)
                                   << QStringLiteral("c") << QStringLiteral("00000000001");
    // Section 10 is the highest of the 11 bits (0 to 10), so it shows as the leftmost character.
    QTest::newRow("last section") << ThemeProperty(QStringLiteral("n"), QStringLiteral("v"), 10, QStringLiteral("c"), 1)
                                  << QStringLiteral("c") << QStringLiteral("10000000000");
    // A section of -1 sets no bit, and a null caption is replaced by the name "n".
    QTest::newRow("no section, empty caption takes the name") << ThemeProperty(QStringLiteral("n"), QStringLiteral("v"),
        -1, QString(), 1) << QStringLiteral("n") << QStringLiteral("00000000000");
    // Section 11 lies past the last bit, so it must be ignored and leave every bit clear.
    QTest::newRow("section number out of range")
        << ThemeProperty(QStringLiteral("n"), QStringLiteral("v"), 11, QStringLiteral("c"), 1) << QStringLiteral("c")
        << QStringLiteral("00000000000");
    // Sets bits 10, 1 and 0 at once through the string constructor of the bitset type.
    QTest::newRow("section set") << ThemeProperty(QStringLiteral("n"), QStringLiteral("v"),
        ThemeProperty::Sections(QStringLiteral("10000000011").toStdString()), QStringLiteral("c"), 1)
                                 << QStringLiteral("c") << QStringLiteral("10000000011");
}

void TestThemeProperty::constructorsFillEveryField()
{
    QFETCH(ThemeProperty, property);
    QFETCH(QString, caption);
    QFETCH(QString, sections);

    // Every row shares the name "n", the value "v" and type 1, so only the caption and the
    // sections come from columns.
    QCOMPARE(property.name, QStringLiteral("n"));
    QCOMPARE(property.value, QVariant(QStringLiteral("v")));
    QCOMPARE(property.caption, caption);
    QCOMPARE(QString::fromStdString(property.sections.to_string()), sections);
    QCOMPARE(property.type, 1);
}

void TestThemeProperty::equalityComparesEveryField_data()
{
    // This must match the base built in equalityComparesEveryField, because the "copy" row expects
    // it to compare equal to that base.
    const ThemeProperty base(QStringLiteral("n"), QStringLiteral("v"), 2, QStringLiteral("c"), 0);
    QTest::addColumn<ThemeProperty>("other");
    QTest::addColumn<bool>("equal");

    QTest::newRow("copy") << base << true;
    // Each row starts again from base and changes one field, so a false result pins the comparison
    // to that single field.
    ThemeProperty changed = base;
    changed.caption = QStringLiteral("x");
    QTest::newRow("caption") << changed << false;
    changed = base;
    changed.value = QStringLiteral("x");
    QTest::newRow("value") << changed << false;
    changed = base;
    // Adds bit 3 beside the existing bit 2, so the two section sets differ by one bit.
    changed.sections.set(3);
    QTest::newRow("sections") << changed << false;
    changed = base;
    changed.name = QStringLiteral("x");
    QTest::newRow("name") << changed << false;
    changed = base;
    changed.type = 3;
    QTest::newRow("type") << changed << false;
}

void TestThemeProperty::equalityComparesEveryField()
{
    QFETCH(ThemeProperty, other);
    QFETCH(bool, equal);

    const ThemeProperty base(QStringLiteral("n"), QStringLiteral("v"), 2, QStringLiteral("c"), 0);
    // Both operators are checked, so for each row != must give the opposite of ==.
    QCOMPARE(base == other, equal);
    QCOMPARE(base != other, !equal);
}

void TestThemeProperty::texts_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("typeText");
    QTest::addColumn<QString>("sectionText");

    // Type texts end at 3 and section texts end at 10. Numbers outside either range, such as -1
    // and 11, must give a null string.
    QTest::newRow("-1") << -1 << QString() << QString();
    QTest::newRow("0") << 0 << QStringLiteral("Color") << QStringLiteral("General");
    QTest::newRow("1") << 1 << QStringLiteral("Float") << QStringLiteral("Button");
    QTest::newRow("2") << 2 << QStringLiteral("Image") << QStringLiteral("Label");
    QTest::newRow("3") << 3 << QStringLiteral("Bool") << QStringLiteral("ListView");
    QTest::newRow("4") << 4 << QString() << QStringLiteral("RadioButton");
    QTest::newRow("8") << 8 << QString() << QStringLiteral("VpnConnectionButton");
    QTest::newRow("10") << 10 << QString() << QStringLiteral("App property");
    QTest::newRow("11") << 11 << QString() << QString();
}

void TestThemeProperty::texts()
{
    QFETCH(int, number);
    QFETCH(QString, typeText);
    QFETCH(QString, sectionText);

    QCOMPARE(ThemeProperty::typeText(number), typeText);
    // The member typeText must agree with the static lookup for a property built with that type
    // number.
    QCOMPARE(ThemeProperty(QStringLiteral("n"), QVariant(), -1, QString(), number).typeText(), typeText);
    QCOMPARE(ThemeProperty::sectionText(number), sectionText);
}

QTEST_GUILESS_MAIN(TestThemeProperty)
#include "tst_themeproperty.moc"
