/*
 * Holds the app's theme as a table of named properties keyed by name. Every load starts from the
 * built-in values in their dark or light variant. A branding INI file can then set the style in
 * its Main group and override values in its Style group, where each value is checked by
 * BrandingValue and the built-in value is kept when it is rejected. Getters read the table, with
 * image names resolved against the branding folder. Edits arrive through themePropertyChanged,
 * save writes the table back, and notifyAll re-emits the notify signal of each property the class
 * declares.
 */
#include "theme/Theme.h"

#include "common/Log.h"
#include "common/Utils.h"
#include "theme/BrandingValue.h"

#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QSet>
#include <QSettings>
#include <QUrl>

#include <algorithm>

namespace {
// One built-in property: its name, type and editor section, the texts for the dark and the light
// style, and the editor caption.
struct BuiltInValue {
    const char *name;
    ThemeProperty::Type type;
    ThemeProperty::Section section;
    const char *dark;
    const char *light;
    // Empty: the editor shows the name.
    const char *caption;
};

using T = ThemeProperty;

// Read only by resetDefaults. Each load ends in resetDefaults, so every name here is in the table
// afterwards, which save's image fix-up relies on.
const BuiltInValue builtInValues[] = {
    { "settingsPageShowLogs", T::Bool, T::SectionAppProperty, "true", "true", "Show logs" },
    { "appPropertyDarkStyle", T::Bool, T::SectionAppProperty, "true", "true", "Use dark style" },
    { "generalBackgroundImage", T::Image, T::SectionImage, "", "", "Background image (400x650)" },
    { "generalLogoFileName", T::Image, T::SectionImage, "qrc:/resources/icons/vpn.png", "qrc:/resources/icons/vpn.png",
        "Logo image (400x50)" },
    { "generalBackgroundColor", T::Color, T::SectionGeneral, "#102847", "#f6f7f9", "Background color" },
    { "generalHeaderBackgroundColor", T::Color, T::SectionGeneral, "#081c37", "white", "Header background color" },
    { "generalTextFieldBorderColor", T::Color, T::SectionGeneral, "#3f5673", "#e7e9f2", "Textfield border color" },
    { "generalSectionColor", T::Color, T::SectionGeneral, "#133054", "#ffffff", "Section color" },
    { "settingsPageHeaderBackgroundColor", T::Color, T::SectionGeneral, "white", "white",
        "Settings page, header background color" },
    { "generalListViewItemActiveColor", T::Color, T::SectionListView, "#183254", "white", "Active color" },
    { "generalListViewItemBackgroundColor", T::Color, T::SectionListView, "#102847", "#f7f8fa",
        "Item background color" },
    { "generalListViewSeparatorColor", T::Color, T::SectionListView, "#1f4571", "#e8eaf2", "Separator color" },
    { "generalDefaultLabelColor", T::Color, T::SectionLabel, "white", "black", "Label 1" },
    { "generalBrightLabelColor", T::Color, T::SectionLabel, "white", "black", "Label 2" },
    { "settingsPageDefaultLabelColor1", T::Color, T::SectionLabel, "white", "#555252", "Label 3" },
    { "generalGreyLabelColor", T::Color, T::SectionLabel, "white", "#b2b2b2", "Label 4" },
    { "settingsPageDefaultLabelColor2", T::Color, T::SectionLabel, "black", "#9a9a9a", "Label 5" },
    { "generalLabelOpacity", T::Float, T::SectionLabel, "0.5", "1.0", "Label 3, opacity" },
    { "generalGreyLabelOpacity", T::Float, T::SectionLabel, "0.4", "1.0", "Label 4, opacity" },
    { "generalSmallGreyLabelOpacity", T::Float, T::SectionLabel, "0.2", "1.0", "Label 5, opacity" },
    { "generalButtonBackgroundColor", T::Color, T::SectionButton, "#f7f8fa", "#35cb73", "Background color" },
    { "generalButtonBackgroundColorPressed", T::Color, T::SectionButton, "#35cb73", "#000000",
        "Background color when item pressed" },
    { "generalButtonTextColor", T::Color, T::SectionButton, "black", "white", "Text color" },
    { "generalButtonTextColorPressed", T::Color, T::SectionButton, "white", "white", "Text color when item pressed" },
    { "generalComboBoxUsesListViewTheme", T::Bool, T::SectionButton, "false", "false",
        "Combo box uses the list view colors" },
    { "generalTabBackgroundColor", T::Color, T::SectionTabButton, "#081c37", "white", "Background color" },
    { "generalTabFontColor", T::Color, T::SectionTabButton, "white", "black", "Font color" },
    { "generalTabNonSelectedColor", T::Color, T::SectionTabButton, "#1c3659", "#e7e9f2", "Non selected item color" },
    { "generalTabSelectedColor", T::Color, T::SectionTabButton, "#35cb73", "#35cb73", "Selected item color" },
    { "connectionPageSettingsButtonIconColor", T::Color, T::NoSection, "auto", "auto", "" },
    { "connectionPageSettingsButtonBackgroundColor", T::Color, T::SectionSettingsButton, "#f7f8fa", "white",
        "Background color" },
    { "connectionPageSettingsButtonBackgroundColorPressed", T::Color, T::SectionSettingsButton, "#35cb73", "white",
        "Background color when item pressed" },
    { "connectionPageSettingsButtonTextColor", T::Color, T::SectionSettingsButton, "black", "black", "Text color" },
    { "connectionPageSettingsButtonTextColorPressed", T::Color, T::SectionSettingsButton, "white", "black",
        "Text color when item pressed" },
    { "generalSwitchBackgroundColor", T::Color, T::SectionSwitch, "#102847", "#e7e9f2", "Background color" },
    { "generalSwitchBackgroundColorChecked", T::Color, T::SectionSwitch, "#7aefaa", "#b4f8d0",
        "Background color in checked state" },
    { "generalSwitchIndicatorColor", T::Color, T::SectionSwitch, "#2b568a", "#9e9ea2", "Indicator color" },
    { "generalSwitchIndicatorColorChecked", T::Color, T::SectionSwitch, "#35cb73", "#35cb73",
        "Indicator color int checked state" },
    { "generalRadioButtonBackgroundColor", T::Color, T::SectionRadioButton, "transparent", "transparent",
        "Background color" },
    { "generalRadioButtonBorderColor", T::Color, T::SectionRadioButton, "#efefef", "#efefef", "Border color" },
    { "generalRadioButtonSelectedColor", T::Color, T::SectionRadioButton, "#35cb73", "#35cb73",
        "Color when item selected" },
    { "connectionPageCirclesColor", T::Color, T::SectionVpnConnectionButton, "#193151", "#dedfe1",
        "Disconnected state, circles color" },
    { "connectionPageVpnDisconnectedButtonGradientColor1", T::Color, T::SectionVpnConnectionButton, "#1c3658",
        "#d0d2d5", "Disconnected state, gradient color 1" },
    { "connectionPageVpnDisconnectedButtonGradientColor2", T::Color, T::SectionVpnConnectionButton, "#245698",
        "#eff0f1", "Disconnected state, gradient color 2" },
    { "connectionPageVpnDisconnectedButtonGradientColor3", T::Color, T::SectionVpnConnectionButton, "#1d4170",
        "#d0d2d5", "Disconnected state, gradient color 3" },
    { "connectionPageVpnSwitchBackgroundColor", T::Color, T::SectionVpnConnectionButton, "white", "white",
        "Disconnected state, switch item, background color" },
    { "connectionPageVpnSwitchLabelColor", T::Color, T::SectionVpnConnectionButton, "#dcdcdc", "#dcdcdc",
        "Disconnected state, switch item, label color" },
    { "connectionPageVpnConnectedButtonGradientColor1", T::Color, T::SectionVpnConnectionButton, "#64a9ff", "#64a9ff",
        "Connected state, gradient color 1" },
    { "connectionPageVpnConnectedButtonGradientColor2", T::Color, T::SectionVpnConnectionButton, "#00ff64", "#00ff64",
        "Connected state, gradient color 2" },
    { "connectionPageVpnConnectedButtonGradientColor3", T::Color, T::SectionVpnConnectionButton, "#5ebee1", "#5ebee1",
        "Connected state, gradient color 3" },
    { "connectionPageVpnDurationLabelColor", T::Color, T::SectionVpnConnectionButton, "black", "black",
        "Connected state, duration, label color" },
    { "connectionPageVpnDurationBackgroundColor", T::Color, T::SectionVpnConnectionButton, "#f1f0f0", "#f1f0f0",
        "Connected state, duration, background color" },
    { "connectionPageVpnTimerLabelColor", T::Color, T::SectionVpnConnectionButton, "#2bbd64", "#2bbd64",
        "Connected state, timer, label color" },
};

const QString mainGroup = QStringLiteral("Main");
const QString styleGroup = QStringLiteral("Style");
// Marks an image value as a local file URL, both when resolving and when saving.
const QString fileUrlPrefix = QStringLiteral("file:///");
// Log lines quote at most this much of a text taken from the branding file.
constexpr int quotedLength = 64;

QVariant builtInValue(const BuiltInValue &entry, bool darkStyle)
{
    // The variant is chosen by the style in force when resetDefaults runs.
    const QString text = QString::fromLatin1(darkStyle ? entry.dark : entry.light);
    // Bool rows become real booleans; Color, Float and Image rows stay text, for example "0.5" for
    // generalLabelOpacity in dark style.
    if (entry.type == ThemeProperty::Bool)
        return text == QLatin1String("true");
    return text;
}

QVariantMap groupValues(QSettings &settings, const QString &group)
{
    QVariantMap values;
    settings.beginGroup(group);
    const QStringList keys = settings.childKeys();
    for (const QString &key : keys) {
        QVariant value = settings.value(key);
        // A file this process wrote keeps its typed values in QSettings' cache; the file itself holds text.
        if (value.userType() == QMetaType::Bool || value.userType() == QMetaType::Int)
            value = value.toString();
        // Values of other types, such as lists, are passed on as they are for BrandingValue to
        // reject.
        values.insert(key, value);
    }
    settings.endGroup();
    return values;
}
} // namespace

Theme::Theme(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("Theme"));
    // m_brandingFilePath is still empty here, so this reads branding.ini from the branding folder
    // next to the executable.
    loadBranding(defaultBrandingFilePath());
}

bool Theme::generalComboBoxUsesListViewTheme() const
{
    return flag(QStringLiteral("generalComboBoxUsesListViewTheme"));
}

bool Theme::settingsPageShowLogs() const
{
    return flag(QStringLiteral("settingsPageShowLogs"));
}

QString Theme::brandingFolder() const
{
    // Before any branding file has been loaded.
    if (m_brandingFilePath.isEmpty())
        return QCoreApplication::applicationDirPath() + QStringLiteral("/branding");
    // Afterwards, the folder of the last file loaded with branding enabled, which also moves
    // defaultBrandingFilePath.
    return QFileInfo(m_brandingFilePath).absolutePath();
}

QString Theme::defaultBrandingFilePath() const
{
    return brandingFolder() + QStringLiteral("/branding.ini");
}

QList<ThemeProperty> Theme::allProperties() const
{
    return m_table.values();
}

QList<ThemeProperty> Theme::sectionProperties() const
{
    // A set, so a section shared by many properties yields one entry.
    QSet<QString> texts;
    for (const ThemeProperty &property : m_table) {
        for (int section = 0; section < ThemeProperty::sectionCount; ++section) {
            if (property.sections.test(static_cast<size_t>(section)))
                texts.insert(ThemeProperty::sectionText(section));
        }
    }
    // Sorted by text, so the order does not depend on the set's order.
    QStringList sorted = texts.values();
    std::sort(sorted.begin(), sorted.end());
    QList<ThemeProperty> sections;
    for (const QString &text : qAsConst(sorted))
        sections.append(ThemeProperty(text, text, ThemeProperty::NoSection, text, ThemeProperty::Color));
    return sections;
}

QString Theme::iconSource(const QString &iconName, bool useStyle) const
{
    // Example: "settings" with useStyle gives "qrc:/resources/icons/settings_white.png" in dark
    // style and "settings_black.png" otherwise.
    if (!useStyle)
        return QStringLiteral("qrc:/resources/icons/%1.png").arg(iconName);
    return QStringLiteral("qrc:/resources/icons/%1_%2.png")
        .arg(iconName, m_darkStyle ? QStringLiteral("white") : QStringLiteral("black"));
}

QString Theme::updateResourceProperty(const QString &value) const
{
    if (value.isEmpty() || value.startsWith(QLatin1String("qrc:")) || value.startsWith(fileUrlPrefix)
        || QDir::isAbsolutePath(value))
        return value;
    // "file:///" and the absolute path, without doubling the leading slash of a Unix path.
    return QUrl::fromLocalFile(QDir::cleanPath(QDir(brandingFolder()).absoluteFilePath(value))).toString();
}

bool Theme::load(const QString &url)
{
    const QString path = Utils::urlToLocalFile(url);
    // The path must name an existing regular file; otherwise the table is left untouched.
    if (!QFileInfo(path).isFile()) {
        Log::warning(this) << QStringLiteral("File '%1' does not exist!").arg(path);
        return false;
    }
    // Returns true even when loadBranding falls back to built-in values because the file is too
    // large, unreadable or not enabled.
    loadBranding(path);
    notifyAll(true);
    return true;
}

bool Theme::save(const QString &url) const
{
    const QString path = Utils::urlToLocalFile(url);
    // Nothing is written when the url yields no local path.
    if (path.isEmpty()) {
        Log::warning(this) << QStringLiteral("Cannot save the branding file to '%1'").arg(url);
        return false;
    }
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(mainGroup);
    settings.setValue(
        QStringLiteral("dateTime"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    settings.setValue(QStringLiteral("version"), 1);
    settings.setValue(QStringLiteral("brandingEnabled"), true);
    settings.setValue(QStringLiteral("darkStyle"), m_darkStyle);
    settings.endGroup();

    // Image files are not copied; the file names the places where the brand's images are expected.
    QMap<QString, ThemeProperty> table = m_table;
    // Works on a copy, so the live table keeps its file URLs. Only values that are file URLs are
    // replaced; qrc: and relative names are written as they are.
    const auto fixImage = [&table](const QString &name, const QString &fixedName) {
        ThemeProperty &property = table[name];
        if (property.value.toString().startsWith(fileUrlPrefix))
            property.value = fixedName;
    };
    fixImage(QStringLiteral("generalLogoFileName"), QStringLiteral("resources/logo.png"));
    fixImage(QStringLiteral("generalBackgroundImage"), QStringLiteral("resources/background.png"));

    settings.beginGroup(styleGroup);
    // Every property goes into Style, Bool values included. Main records darkStyle separately.
    for (const ThemeProperty &property : qAsConst(table))
        settings.setValue(property.name, property.value);
    settings.endGroup();
    // Forces the write now, so status() reflects write errors before returning.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        Log::warning(this) << QStringLiteral("Cannot save the branding file to '%1'").arg(path);
        return false;
    }
    return true;
}

QString Theme::colorOpacity(const QString &sourceColor, float opacity) const
{
    QColor color(sourceColor);
    // Opacity is clamped to 0..1. For example, "#102847" with 1.0 gives "#ff102847", and 2.0 is
    // treated as 1.0.
    color.setAlphaF(qBound(0.0, static_cast<qreal>(opacity), 1.0));
    return color.name(QColor::HexArgb);
}

void Theme::themePropertyChanged(const ThemeProperty &property)
{
    // Inserts or replaces by name; a new name joins the table and is written by save.
    m_table.insert(property.name, property);
    // Only the flag used by iconSource and save changes; other values keep their current variant
    // until the next load.
    if (property.name == QLatin1String("appPropertyDarkStyle"))
        m_darkStyle = property.value.toBool();
    // false: the notify signals fire but themeDataChanged does not.
    notifyAll(false);
}

void Theme::onBrandingFileChanged(const QString &fileName)
{
    Q_UNUSED(fileName)
    Log::info(this) << "Branding file has changed";
    // Reloads branding.ini in the current branding folder, whatever fileName names.
    loadBranding(defaultBrandingFilePath());
    notifyAll(true);
}

QString Theme::text(const QString &name) const
{
    const auto entry = m_table.constFind(name);
    // An unknown name gives an empty text.
    if (entry == m_table.constEnd())
        return {};
    const QString value = entry->value.toString();
    // Image values are handed out as resolvable locations, other types as stored text.
    return entry->type == ThemeProperty::Image ? updateResourceProperty(value) : value;
}

bool Theme::flag(const QString &name) const
{
    // After a load the values are text, so QVariant's string rules apply: "false", "0" and an
    // empty string read as false.
    return m_table.value(name).value.toBool();
}

void Theme::resetDefaults()
{
    // Overwrites every built-in name with its variant for the current m_darkStyle; names added
    // through themePropertyChanged survive.
    for (const BuiltInValue &entry : builtInValues) {
        const QString name = QString::fromLatin1(entry.name);
        m_table.insert(name,
            ThemeProperty(
                name, builtInValue(entry, m_darkStyle), entry.section, QString::fromLatin1(entry.caption), entry.type));
    }
}

void Theme::loadBranding(const QString &path)
{
    const QFileInfo file(path);
    // Each early return below ends in resetDefaults, so the table is always complete, and the path
    // is not remembered.
    if (!file.isFile()) {
        resetDefaults();
        return;
    }
    // Checked before QSettings parses the file, so an oversized file is never read.
    if (file.size() > maxBrandingFileSize) {
        Log::warning(this) << QStringLiteral("Branding file '%1' is larger than %2 bytes, the built-in style is used")
                                  .arg(path)
                                  .arg(maxBrandingFileSize);
        resetDefaults();
        return;
    }
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        Log::warning(this) << QStringLiteral("Branding file '%1' cannot be read, the built-in style is used").arg(path);
        resetDefaults();
        return;
    }
    const QVariantMap main = groupValues(settings, mainGroup);
    // Only logged, and cut to quotedLength characters; a missing version logs as "0".
    const QString version = main.value(QStringLiteral("version"), QStringLiteral("0")).toString().left(quotedLength);
    // The previous setting is the fallback when the key is missing or not true or false.
    m_brandingEnabled = readMainFlag(
        main.value(QStringLiteral("brandingEnabled")), QStringLiteral("brandingEnabled"), m_brandingEnabled);
    // A file that is not enabled keeps the previous branding folder and style flag.
    if (!m_brandingEnabled) {
        Log::warning(this) << "Branding style is not enabled!";
        resetDefaults();
        return;
    }
    // A missing or malformed darkStyle means dark.
    m_darkStyle = readMainFlag(main.value(QStringLiteral("darkStyle")), QStringLiteral("darkStyle"), true);
    Log::info(this) << QStringLiteral("Version '%1', enabled: %2, dark style: %3")
                           .arg(version, Utils::boolToString(m_brandingEnabled), Utils::boolToString(m_darkStyle));
    // Must follow the style read above, so the built-in values match it.
    resetDefaults();
    // Before the values: relative image names are checked against this file's folder.
    m_brandingFilePath = path;
    readStyleGroup(groupValues(settings, styleGroup));
}

void Theme::readStyleGroup(const QVariantMap &values)
{
    // Read once, so relative image names are checked against the folder just set by loadBranding.
    const QString folder = brandingFolder();
    for (ThemeProperty &property : m_table) {
        // Every property ends up stored as text, built-in booleans as "true" or "false".
        QString text = property.value.toString();
        const auto found = values.constFind(property.name);
        if (found != values.constEnd()) {
            // Each offered value is checked against its property's type before it replaces the
            // built-in one.
            const QString problem = BrandingValue::problem(property, *found, folder);
            if (problem.isEmpty())
                text = found->toString();
            else
                Log::warning(this)
                    << QStringLiteral("Value of '%1' %2, the built-in value is kept").arg(property.name, problem);
        }
        property.value = text;
    }
    // Keys the table does not know are only logged; they never enter the table.
    for (auto value = values.constBegin(); value != values.constEnd(); ++value) {
        if (!m_table.contains(value.key()))
            Log::warning(this) << QStringLiteral("Unknown key '%1' is ignored").arg(value.key().left(quotedLength));
    }
}

bool Theme::readMainFlag(const QVariant &value, const QString &key, bool defaultValue) const
{
    // The key is absent from the Main group.
    if (!value.isValid())
        return defaultValue;
    // Only the text "true" or "false" in any letter case is accepted, for example "TRUE" gives
    // true.
    if (value.userType() == QMetaType::QString && BrandingValue::isBoolText(value.toString()))
        return value.toBool();
    // Anything else, such as "yes" or a list, falls back to the default.
    Log::warning(this) << QStringLiteral("Value of '%1' is neither true nor false, %2 is used")
                              .arg(key, Utils::boolToString(defaultValue));
    return defaultValue;
}

void Theme::notifyAll(bool loaded)
{
    const QMetaObject *meta = metaObject();
    // Starts at propertyOffset, so only this class's properties are touched, not QObject's
    // objectName.
    for (int index = meta->propertyOffset(); index < meta->propertyCount(); ++index) {
        const QMetaProperty property = meta->property(index);
        if (!property.hasNotifySignal())
            continue;
        const QVariant value = property.read(this);
        // Each signal is called directly with the property's current value as its argument, so
        // listeners get the fresh value synchronously.
        property.notifySignal().invoke(
            this, Qt::DirectConnection, QGenericArgument(value.typeName(), value.constData()));
    }
    // Only loads announce themeDataChanged; edits through themePropertyChanged do not.
    if (loaded)
        emit themeDataChanged(true);
}
