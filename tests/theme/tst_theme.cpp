/*
 * Tests the theme object that serves style values to the interface. It covers the built-in light
 * and dark values, and reading a branding INI file whose Main group switches branding and the dark
 * style and whose Style group overrides values. It also covers rejecting broken or unsafe values
 * with a warning, saving, editing single properties, and the property lists and meta-properties
 * the theme exposes. Each load goes through loadBranding, which writes the text into a new
 * numbered folder under one temporary directory. That way m_folder always names the folder of the
 * latest load.
 */
#include "theme/Theme.h"

#include <QMetaProperty>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

class TestTheme : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void builtInValuesPerStyle_data();
    void builtInValuesPerStyle();
    void brandingOverridesEachType_data();
    void brandingOverridesEachType();
    void brokenValuesKeepBuiltIn_data();
    void brokenValuesKeepBuiltIn();
    void brokenMainFlagsTakeTheirDefaults_data();
    void brokenMainFlagsTakeTheirDefaults();
    void unknownKeysAreIgnored();
    void disabledBrandingKeepsTheCurrentStyle();
    void unusableFilesGiveTheBuiltInStyle_data();
    void unusableFilesGiveTheBuiltInStyle();
    void saveWritesFixedImageNamesAndReadsBack();
    void editedPropertyNotifiesEverything();
    void brandingFileChangeRereadsTheDefaultFile();
    void propertyAndSectionLists();
    void iconSourceAndColorOpacity_data();
    void iconSourceAndColorOpacity();

private:
    // Writes branding.ini with the given text into a fresh folder of m_dir and loads it into theme.
    bool loadBranding(Theme &theme, const QByteArray &text);
    // Only meaningful once loadBranding has set m_folder.
    QString brandingPath() const { return m_folder + QStringLiteral("/branding.ini"); }

    QTemporaryDir m_dir;
    QString m_folder;
    // Counts loads. The next folder is named m_loads plus 1, which lets a test predict a file path
    // before loading.
    int m_loads = 0;
};

namespace {
const QByteArray enabledMain = "[Main]\nbrandingEnabled=true\n";

QString fileUrl(const QString &path)
{
    return QUrl::fromLocalFile(path).toString();
}
} // namespace

bool TestTheme::loadBranding(Theme &theme, const QByteArray &text)
{
    // A fresh folder each time: QSettings caches files by name and may miss a rewrite within the same instant.
    m_folder = m_dir.filePath(QString::number(++m_loads));
    if (!QDir().mkpath(m_folder))
        return false;
    QFile file(brandingPath());
    // A failed open or a short write makes the helper fail, so a test never loads a partly written
    // file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return false;
    file.close();
    // load takes a file URL rather than a plain path and returns whether loading succeeded.
    return theme.load(fileUrl(brandingPath()));
}

void TestTheme::initTestCase()
{
    // Keeps standard locations apart from the user's real ones during the tests.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
}

void TestTheme::builtInValuesPerStyle_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("light background") << false << QByteArray("generalBackgroundColor")
                                      << QVariant(QStringLiteral("#f6f7f9"));
    QTest::newRow("dark background") << true << QByteArray("generalBackgroundColor")
                                     << QVariant(QStringLiteral("#102847"));
    // Opacities are held as text, not as numbers.
    QTest::newRow("light label opacity") << false << QByteArray("generalLabelOpacity")
                                         << QVariant(QStringLiteral("1.0"));
    QTest::newRow("dark label opacity") << true << QByteArray("generalLabelOpacity") << QVariant(QStringLiteral("0.5"));
    QTest::newRow("light button pressed")
        << false << QByteArray("generalButtonBackgroundColorPressed") << QVariant(QStringLiteral("#000000"));
    QTest::newRow("dark timer label") << true << QByteArray("connectionPageVpnTimerLabelColor")
                                      << QVariant(QStringLiteral("#2bbd64"));
    QTest::newRow("light logo") << false << QByteArray("generalLogoFileName")
                                << QVariant(QStringLiteral("qrc:/resources/icons/vpn.png"));
    // The dark style has no built-in background image, only an empty value.
    QTest::newRow("dark background image") << true << QByteArray("generalBackgroundImage") << QVariant(QString());
    QTest::newRow("icon color") << true << QByteArray("connectionPageSettingsButtonIconColor")
                                << QVariant(QStringLiteral("auto"));
    // This property has no built-in value in either style, and a later test shows a file cannot
    // set it either.
    QTest::newRow("header active color has no entry")
        << false << QByteArray("generalHeaderActiveColor") << QVariant(QString());
    // Until a file is read, flags and the scroll bar width are typed values rather than text.
    QTest::newRow("light combo box flag") << false << QByteArray("generalComboBoxUsesListViewTheme") << QVariant(false);
    QTest::newRow("dark show logs") << true << QByteArray("settingsPageShowLogs") << QVariant(true);
    QTest::newRow("scroll bar width") << true << QByteArray("scrollBarWidth") << QVariant(4);
    QTest::newRow("light flag") << false << QByteArray("darkStyle") << QVariant(false);
    QTest::newRow("dark flag") << true << QByteArray("darkStyle") << QVariant(true);
    // Branding counts as enabled before any file is read.
    QTest::newRow("branding enabled") << false << QByteArray("brandingEnabled") << QVariant(true);
}

void TestTheme::builtInValuesPerStyle()
{
    QFETCH(bool, dark);
    QFETCH(QByteArray, name);
    QFETCH(QVariant, expected);

    Theme theme;
    QCOMPARE(theme.objectName(), QStringLiteral("Theme"));
    // Only the Main group: the dark style is the default of a branding file.
    if (dark)
        QVERIFY(loadBranding(theme, enabledMain));
    QCOMPARE(theme.property(name.constData()), expected);
}

void TestTheme::brandingOverridesEachType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QVariant>("expected");

    const QString image = QStringLiteral("generalLogoFileName");
    // Each row writes one Style key after darkStyle=false, so every other value stays the light
    // built-in one.
    QTest::newRow("color word") << QStringLiteral("generalBackgroundColor") << QStringLiteral("red")
                                << QVariant(QStringLiteral("red"));
    QTest::newRow("color with alpha") << QStringLiteral("generalTabFontColor") << QStringLiteral("\"#80ff0000\"")
                                      << QVariant(QStringLiteral("#80ff0000"));
    QTest::newRow("icon color word") << QStringLiteral("connectionPageSettingsButtonIconColor")
                                     << QStringLiteral("white") << QVariant(QStringLiteral("white"));
    // The opacity range is inclusive, so both 0 and 1 are taken.
    QTest::newRow("float at lower limit")
        << QStringLiteral("generalLabelOpacity") << QStringLiteral("0") << QVariant(QStringLiteral("0"));
    QTest::newRow("float at upper limit")
        << QStringLiteral("generalLabelOpacity") << QStringLiteral("1") << QVariant(QStringLiteral("1"));
    QTest::newRow("bool") << QStringLiteral("generalComboBoxUsesListViewTheme") << QStringLiteral("true")
                          << QVariant(true);
    // Relative names become file URLs inside the branding folder. The placeholder is filled in
    // after loading.
    QTest::newRow("relative image") << image << QStringLiteral("resources/logo.png")
                                    << QVariant(QStringLiteral("file://%1/resources/logo.png"));
    // Dots are resolved, and the result still lies inside the folder.
    QTest::newRow("relative image with dots inside the folder")
        << image << QStringLiteral("resources/../logo.png") << QVariant(QStringLiteral("file://%1/logo.png"));
    // An absolute path is kept as written, not turned into a URL.
    QTest::newRow("absolute image") << image << QStringLiteral("/opt/brand/logo.png")
                                    << QVariant(QStringLiteral("/opt/brand/logo.png"));
    // Addresses that already carry a file or qrc scheme pass through unchanged.
    QTest::newRow("file address") << image << QStringLiteral("file:///opt/brand/logo.png")
                                  << QVariant(QStringLiteral("file:///opt/brand/logo.png"));
    QTest::newRow("resource") << image << QStringLiteral("qrc:/resources/icons/other.png")
                              << QVariant(QStringLiteral("qrc:/resources/icons/other.png"));
    QTest::newRow("empty image") << image << QString() << QVariant(QString());
    // 1020 letters plus .png make 1024 characters, exactly the allowed length.
    const QString longName = QString(1020, QLatin1Char('a')) + QStringLiteral(".png");
    QTest::newRow("image name at the length limit")
        << QStringLiteral("generalBackgroundImage") << longName << QVariant(QStringLiteral("file://%1/") + longName);
}

void TestTheme::brandingOverridesEachType()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    QFETCH(QVariant, expected);

    Theme theme;
    QSignalSpy dataChanged(&theme, &Theme::themeDataChanged);
    QVERIFY(loadBranding(theme, enabledMain + "darkStyle=false\n[Style]\n" + name.toUtf8() + '=' + written.toUtf8()));
    // Relative image names resolve inside the folder of the file just loaded.
    if (expected.toString().contains(QLatin1String("%1")))
        expected = expected.toString().arg(m_folder);
    QCOMPARE(theme.property(name.toUtf8().constData()), expected);
    QCOMPARE(theme.darkStyle(), false);
    // The other values are the light built-in ones, held as text once a file was read.
    QCOMPARE(theme.generalSectionColor(), QStringLiteral("#ffffff"));
    // Loading turns every held value into text, flags and numbers included.
    for (const ThemeProperty &property : theme.allProperties())
        QCOMPARE(property.value.userType(), int(QMetaType::QString));
    // A successful load emits themeDataChanged exactly once.
    QCOMPARE(dataChanged.count(), 1);
}

void TestTheme::brokenValuesKeepBuiltIn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("problem");

    const QString color = QStringLiteral("generalBackgroundColor");
    const QString opacity = QStringLiteral("generalLabelOpacity");
    const QString image = QStringLiteral("generalLogoFileName");
    QTest::newRow("not a color") << color << QStringLiteral("blurple") << QStringLiteral("is not a color");
    // Anything beyond a plain color, such as trailing script text, is refused.
    QTest::newRow("color with a script") << color << QStringLiteral("red Qt.quit()")
                                         << QStringLiteral("is not a color");
    // QSettings reads an unquoted comma as a list separator, so the value is no longer one string.
    QTest::newRow("list instead of a color")
        << color << QStringLiteral("red, blue") << QStringLiteral("is not a single text");
    QTest::newRow("icon color naming a path") << QStringLiteral("connectionPageSettingsButtonIconColor")
                                              << QStringLiteral("../../x") << QStringLiteral("is not a color");
    // The accepted range is 0 to 1 inclusive, and 1.01 and -0.1 fall just outside it.
    QTest::newRow("float just above the limit")
        << opacity << QStringLiteral("1.01") << QStringLiteral("is not a number from 0 to 1");
    QTest::newRow("negative float") << opacity << QStringLiteral("-0.1")
                                    << QStringLiteral("is not a number from 0 to 1");
    QTest::newRow("not a float") << opacity << QStringLiteral("half") << QStringLiteral("is not a number from 0 to 1");
    QTest::newRow("not a bool") << QStringLiteral("generalComboBoxUsesListViewTheme") << QStringLiteral("yes")
                                << QStringLiteral("is neither true nor false");
    // A relative image name may not resolve outside the branding folder, whether directly or after
    // entering a subfolder.
    QTest::newRow("image climbing out of the folder")
        << image << QStringLiteral("../secret.png") << QStringLiteral("leaves the branding folder");
    QTest::newRow("image climbing out after a folder")
        << image << QStringLiteral("resources/../../secret.png") << QStringLiteral("leaves the branding folder");
    // 1021 letters plus .png make 1025 characters, one more than the limit.
    QTest::newRow("image name just above the length limit")
        << image << QString(1021, QLatin1Char('a')) + QStringLiteral(".png")
        << QStringLiteral("is longer than 1024 characters");
    // QSettings reads this form as a typed size value, not as text.
    QTest::newRow("typed value") << color << QStringLiteral("@Size(1 2)") << QStringLiteral("is not a single text");
}

void TestTheme::brokenValuesKeepBuiltIn()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    QFETCH(QString, problem);

    Theme theme;
    // The surviving value is the dark built-in one, since a file with only the Main group gives
    // the dark style. It is read from a separate theme so the theme under test is loaded only
    // once. This extra load also advances m_loads.
    const QVariant darkValue = [&] {
        Theme dark;
        loadBranding(dark, enabledMain);
        return dark.property(name.toUtf8().constData());
    }();
    // The warning names the key and its problem, and the test fails unless it appears.
    QTest::ignoreMessage(QtWarningMsg,
        qPrintable(QStringLiteral("Theme: Value of '%1' %2, the built-in value is kept").arg(name, problem)));
    QVERIFY(loadBranding(
        theme, enabledMain + "[Style]\ngeneralTabFontColor=red\n" + name.toUtf8() + '=' + written.toUtf8()));
    QCOMPARE(theme.property(name.toUtf8().constData()), darkValue);
    // The valid key in the same file still applies, so one bad value does not discard the rest of
    // the file.
    QCOMPARE(theme.generalTabFontColor(), QStringLiteral("red"));
}

void TestTheme::brokenMainFlagsTakeTheirDefaults_data()
{
    QTest::addColumn<QByteArray>("main");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<bool>("brandingEnabled");
    QTest::addColumn<bool>("darkStyle");

    // An unreadable darkStyle falls back to true with a warning.
    QTest::newRow("dark style not a bool")
        << QByteArray("brandingEnabled=true\ndarkStyle=maybe\n")
        << QStringLiteral("Theme: Value of 'darkStyle' is neither true nor false, true is used") << true << true;
    // A list for brandingEnabled draws a warning and true is used. The darkStyle=false beside it
    // still applies.
    QTest::newRow("enabled flag a list keeps the current value")
        << QByteArray("brandingEnabled=true,false\ndarkStyle=false\n")
        << QStringLiteral("Theme: Value of 'brandingEnabled' is neither true nor false, true is used") << true << false;
    // True and false written in capitals are accepted without a warning.
    QTest::newRow("flags in capitals") << QByteArray("brandingEnabled=TRUE\ndarkStyle=False\n") << QString() << true
                                       << false;
}

void TestTheme::brokenMainFlagsTakeTheirDefaults()
{
    QFETCH(QByteArray, main);
    QFETCH(QString, warning);
    QFETCH(bool, brandingEnabled);
    QFETCH(bool, darkStyle);

    Theme theme;
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QVERIFY(loadBranding(theme, "[Main]\n" + main));
    QCOMPARE(theme.brandingEnabled(), brandingEnabled);
    QCOMPARE(theme.darkStyle(), darkStyle);
}

void TestTheme::unknownKeysAreIgnored()
{
    Theme theme;
    // The Main version is reported in an info log together with both flags.
    QTest::ignoreMessage(QtInfoMsg, "Theme: Version '7', enabled: true, dark style: true");
    // A Style key naming a property that has no built-in entry is treated as unknown.
    QTest::ignoreMessage(QtWarningMsg, "Theme: Unknown key 'generalHeaderActiveColor' is ignored");
    QTest::ignoreMessage(QtWarningMsg, "Theme: Unknown key 'somethingElse' is ignored");
    QVERIFY(loadBranding(theme,
        "[Main]\nversion=7\nbrandingEnabled=true\nextra=1\n[Style]\ngeneralHeaderActiveColor=red\nsomethingElse=1\n"
        "generalTabFontColor=red\n[Other]\nx=y\n"));
    // Unknown keys add no properties: this value stays empty and the count stays 53.
    QCOMPARE(theme.generalHeaderActiveColor(), QString());
    QCOMPARE(theme.generalTabFontColor(), QStringLiteral("red"));
    QCOMPARE(theme.allProperties().size(), 53);
}

void TestTheme::disabledBrandingKeepsTheCurrentStyle()
{
    Theme theme;
    // With branding off, the file's dark flag and Style values are not applied, yet load still
    // succeeds.
    QTest::ignoreMessage(QtWarningMsg, "Theme: Branding style is not enabled!");
    QVERIFY(
        loadBranding(theme, "[Main]\nbrandingEnabled=false\ndarkStyle=true\n[Style]\ngeneralBackgroundColor=red\n"));
    // The enabled flag itself is still taken from the file.
    QCOMPARE(theme.brandingEnabled(), false);
    QCOMPARE(theme.darkStyle(), false);
    QCOMPARE(theme.generalBackgroundColor(), QStringLiteral("#f6f7f9"));
    // Not read, so relative names are not taken from its folder.
    QVERIFY(theme.brandingFolder() != m_folder);
}

void TestTheme::unusableFilesGiveTheBuiltInStyle_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("warning");

    // The file holds the size limit in letters plus the Main and Style text, so it ends just over
    // 1048576 bytes.
    QTest::newRow("larger than the limit") << enabledMain + "[Style]\nx=" + QByteArray(Theme::maxBrandingFileSize, 'a')
                                           << QStringLiteral("Theme: Branding file '%1' is larger than 1048576 bytes, "
                                                             "the built-in style is used");
    // The explicit length keeps the embedded zero bytes, where a plain C string would stop at the
    // first one.
    QTest::newRow("binary noise") << QByteArray("\x00\xff[Main\n=\x01brandingEnabled=true\n[[\n\x00",
        32) << QStringLiteral("Theme: Branding file '%1' cannot be read, the built-in style is used");
}

void TestTheme::unusableFilesGiveTheBuiltInStyle()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, warning);

    Theme theme;
    // loadBranding bumps m_loads before writing, so the file lands in folder m_loads plus 1. Its
    // path can therefore go into the expected warning beforehand.
    const QString nextPath = m_dir.filePath(QStringLiteral("%1/branding.ini").arg(m_loads + 1));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning.arg(nextPath)));
    // An unusable file still loads successfully, leaving the light built-in values.
    QVERIFY(loadBranding(theme, content));
    QCOMPARE(theme.darkStyle(), false);
    QCOMPARE(theme.generalBackgroundColor(), QStringLiteral("#f6f7f9"));
}

void TestTheme::saveWritesFixedImageNamesAndReadsBack()
{
    Theme theme;
    QVERIFY(loadBranding(theme, enabledMain + "[Style]\ngeneralTabFontColor=\"#123456\"\n"));
    const QString logo = fileUrl(m_dir.filePath(QStringLiteral("elsewhere/logo.png")));
    // A logo outside any branding folder, followed by an absolute background address.
    theme.themePropertyChanged(ThemeProperty(QStringLiteral("generalLogoFileName"), logo, 9, QString(), 2));
    theme.themePropertyChanged(ThemeProperty(
        QStringLiteral("generalBackgroundImage"), QStringLiteral("file:///opt/back.png"), 9, QString(), 2));
    QCOMPARE(theme.generalLogoFileName(), logo);

    QTemporaryDir target;
    const QString saved = target.filePath(QStringLiteral("branding.ini"));
    QVERIFY(theme.save(fileUrl(saved)));

    QSettings file(saved, QSettings::IniFormat);
    // Main gets version 1, both flags as text, and a time stamp in the yyyy-MM-dd hh:mm:ss form.
    QCOMPARE(file.value(QStringLiteral("Main/version")).toInt(), 1);
    QCOMPARE(file.value(QStringLiteral("Main/brandingEnabled")).toString(), QStringLiteral("true"));
    QCOMPARE(file.value(QStringLiteral("Main/darkStyle")).toString(), QStringLiteral("true"));
    QVERIFY(QDateTime::fromString(
        file.value(QStringLiteral("Main/dateTime")).toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                .isValid());
    // Image entries are written under fixed relative names, whatever their source.
    QCOMPARE(file.value(QStringLiteral("Style/generalLogoFileName")).toString(), QStringLiteral("resources/logo.png"));
    QCOMPARE(file.value(QStringLiteral("Style/generalBackgroundImage")).toString(),
        QStringLiteral("resources/background.png"));
    file.beginGroup(QStringLiteral("Style"));
    // All 53 properties are written under Style.
    QCOMPARE(file.childKeys().size(), 53);

    Theme reread;
    QVERIFY(reread.load(fileUrl(saved)));
    QCOMPARE(reread.generalTabFontColor(), QStringLiteral("#123456"));
    // Reading back resolves the fixed logo name inside the saved file's folder.
    QCOMPARE(reread.generalLogoFileName(), fileUrl(target.filePath(QStringLiteral("resources/logo.png"))));
    QCOMPARE(reread.darkStyle(), true);

    QTest::ignoreMessage(QtWarningMsg, "Theme: Cannot save the branding file to ''");
    // An empty URL fails, and the warning names an empty path.
    QVERIFY(!theme.save(QString()));
    // saved is a file, so nothing can be created beneath it and the save fails.
    const QString underFile = saved + QStringLiteral("/x.ini");
    QTest::ignoreMessage(
        QtWarningMsg, qPrintable(QStringLiteral("Theme: Cannot save the branding file to '%1'").arg(underFile)));
    QVERIFY(!theme.save(fileUrl(underFile)));
}

void TestTheme::editedPropertyNotifiesEverything()
{
    Theme theme;
    QSignalSpy background(&theme, &Theme::generalBackgroundColorChanged);
    QSignalSpy header(&theme, &Theme::generalHeaderActiveColorChanged);
    QSignalSpy dark(&theme, &Theme::darkStyleChanged);
    QSignalSpy width(&theme, &Theme::scrollBarWidthChanged);
    QSignalSpy dataChanged(&theme, &Theme::themeDataChanged);

    // Editing the dark-style app property sets darkStyle and emits every property's change signal,
    // values unchanged, but not themeDataChanged.
    theme.themePropertyChanged(
        ThemeProperty(QStringLiteral("appPropertyDarkStyle"), true, ThemeProperty::SectionAppProperty, QString(), 3));
    QCOMPARE(theme.darkStyle(), true);
    // The defaults are not rebuilt for the new style.
    QCOMPARE(background.count(), 1);
    QCOMPARE(background.first().first().toString(), QStringLiteral("#f6f7f9"));
    QCOMPARE(header.count(), 1);
    QCOMPARE(dark.first().first().toBool(), true);
    QCOMPARE(width.first().first().toInt(), 4);
    QCOMPARE(dataChanged.count(), 0);

    // A property with an unknown name is added to the list as given.
    const ThemeProperty added(QStringLiteral("newName"), QStringLiteral("v"), -1, QString(), 0);
    theme.themePropertyChanged(added);
    QVERIFY(theme.allProperties().contains(added));

    QTest::ignoreMessage(QtWarningMsg,
        qPrintable(QStringLiteral("Theme: File '%1' does not exist!").arg(m_dir.filePath(QStringLiteral("none.ini")))));
    // A file that does not exist fails to load. The theme keeps its values and emits no data
    // change signal.
    QVERIFY(!theme.load(fileUrl(m_dir.filePath(QStringLiteral("none.ini")))));
    QCOMPARE(dataChanged.count(), 0);
}

void TestTheme::brandingFileChangeRereadsTheDefaultFile()
{
    Theme theme;
    QVERIFY(loadBranding(theme, enabledMain + "[Style]\ngeneralTabFontColor=red\n"));
    QFile other(m_folder + QStringLiteral("/other.ini"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("[Main]\nbrandingEnabled=true\n[Style]\ngeneralTabFontColor=blue\n");
    other.close();
    // Loading another file from the same folder replaces the values.
    QVERIFY(theme.load(fileUrl(other.fileName())));
    QCOMPARE(theme.generalTabFontColor(), QStringLiteral("blue"));

    QSignalSpy dataChanged(&theme, &Theme::themeDataChanged);
    QTest::ignoreMessage(QtInfoMsg, "Theme: Branding file has changed");
    // The handler rereads branding.ini in that folder rather than the path it is given, so the
    // color returns to red.
    theme.onBrandingFileChanged(other.fileName());
    QCOMPARE(theme.generalTabFontColor(), QStringLiteral("red"));
    QCOMPARE(dataChanged.count(), 1);
    // The flag carried by the data change signal is true for this reread.
    QCOMPARE(dataChanged.first().first().toBool(), true);
}

void TestTheme::propertyAndSectionLists()
{
    Theme theme;
    const QList<ThemeProperty> properties = theme.allProperties();
    QCOMPARE(properties.size(), 53);
    // Strict order by name also rules out duplicate names.
    for (int i = 1; i < properties.size(); ++i)
        QVERIFY(properties.at(i - 1).name < properties.at(i).name);
    // Fifth in name order is the icon color. Since it has no caption of its own, its name serves
    // as the caption.
    const ThemeProperty iconColor = properties.at(4);
    QCOMPARE(iconColor.name, QStringLiteral("connectionPageSettingsButtonIconColor"));
    QCOMPARE(iconColor.caption, iconColor.name);
    QVERIFY(iconColor.sections.none());
    QVERIFY(properties.contains(ThemeProperty(QStringLiteral("appPropertyDarkStyle"), true,
        ThemeProperty::SectionAppProperty, QStringLiteral("Use dark style"), ThemeProperty::Bool)));
    // Until a file is read, flags are held as booleans.
    for (const ThemeProperty &property : properties)
        QCOMPARE(property.value.userType(),
            property.type == ThemeProperty::Bool ? int(QMetaType::Bool) : int(QMetaType::QString));

    // Each section entry has matching caption, value and name, no sections of its own, and type 0.
    QStringList sectionTexts;
    for (const ThemeProperty &section : theme.sectionProperties()) {
        QCOMPARE(section.caption, section.name);
        QCOMPARE(section.value.toString(), section.name);
        QVERIFY(section.sections.none());
        QCOMPARE(section.type, 0);
        sectionTexts.append(section.name);
    }
    // Eleven sections, sorted by their text.
    QCOMPARE(sectionTexts,
        QStringList({ "App property", "Button", "General", "Image", "Label", "ListView", "RadioButton",
            "SettingsButton", "Switch", "TabButton", "VpnConnectionButton" }));

    const QMetaObject &meta = Theme::staticMetaObject;
    // There are 56 own meta-properties and none is writable. Each one that is not constant
    // notifies through a signal named after it plus Changed.
    QCOMPARE(meta.propertyCount() - meta.propertyOffset(), 56);
    for (int index = meta.propertyOffset(); index < meta.propertyCount(); ++index) {
        const QMetaProperty property = meta.property(index);
        QVERIFY(!property.isWritable());
        if (property.isConstant())
            continue;
        QCOMPARE(property.notifySignal().name(), QByteArray(property.name()) + "Changed");
    }
}

void TestTheme::iconSourceAndColorOpacity_data()
{
    QTest::addColumn<QString>("color");
    QTest::addColumn<float>("opacity");
    QTest::addColumn<QString>("expected");

    // Opacity becomes the alpha byte in front of the color: 0.5 gives 80 in hex, 0 gives 00 and 1
    // gives ff.
    QTest::newRow("half") << QStringLiteral("#102847") << 0.5f << QStringLiteral("#80102847");
    QTest::newRow("none") << QStringLiteral("#102847") << 0.0f << QStringLiteral("#00102847");
    // Named colors come back in the #aarrggbb form.
    QTest::newRow("full") << QStringLiteral("white") << 1.0f << QStringLiteral("#ffffffff");
    // Opacity above 1 is held at ff.
    QTest::newRow("above one is full") << QStringLiteral("black") << 1.5f << QStringLiteral("#ff000000");
}

void TestTheme::iconSourceAndColorOpacity()
{
    QFETCH(QString, color);
    QFETCH(float, opacity);
    QFETCH(QString, expected);

    Theme theme;
    QCOMPARE(theme.colorOpacity(color, opacity), expected);
    // In the light style, icon names get the _black suffix. Passing false as the second argument
    // asks for the plain name.
    QCOMPARE(theme.iconSource(QStringLiteral("close")), QStringLiteral("qrc:/resources/icons/close_black.png"));
    QCOMPARE(theme.iconSource(QStringLiteral("close"), false), QStringLiteral("qrc:/resources/icons/close.png"));
    QVERIFY(loadBranding(theme, enabledMain));
    // After a dark-style load, the suffix becomes _white.
    QCOMPARE(theme.iconSource(QStringLiteral("close")), QStringLiteral("qrc:/resources/icons/close_white.png"));
}

QTEST_GUILESS_MAIN(TestTheme)
#include "tst_theme.moc"
