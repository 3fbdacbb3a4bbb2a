/*
 * Holds the colours, opacities, images and flags the screens bind to, each kept in a name-keyed
 * table of ThemeProperty values. Every BRISVANE_THEME_TEXT use declares a read-only property, a
 * getter that looks its own name up through text(), and a change signal. Each expansion leaves
 * access at private, so the class needs an explicit public: after the list. The remaining flags,
 * the table, branding path and style come from the private members, and QML reaches loading,
 * saving, icon paths and colour opacity through the invokable methods.
 */
#pragma once

#include "theme/ThemeProperty.h"

#include <QList>
#include <QMap>
#include <QObject>

// A read-only text property of the theme table with its change signal.
#define BRISVANE_THEME_TEXT(name)                                                                                      \
    Q_PROPERTY(QString name READ name NOTIFY name##Changed)                                                            \
public:                                                                                                                \
    QString name() const                                                                                               \
    {                                                                                                                  \
        return text(QStringLiteral(#name));                                                                            \
    }                                                                                                                  \
    Q_SIGNAL void name##Changed(const QString &value);                                                                 \
                                                                                                                       \
private:

// Every colour, opacity and image the screens use, built in for a light and a dark style; a branding file
// beside the program can switch the style and override any value.
class Theme : public QObject {
    Q_OBJECT
    BRISVANE_THEME_TEXT(generalBackgroundColor)
    BRISVANE_THEME_TEXT(generalBackgroundImage)
    BRISVANE_THEME_TEXT(generalBrightLabelColor)
    BRISVANE_THEME_TEXT(generalButtonBackgroundColor)
    BRISVANE_THEME_TEXT(generalButtonBackgroundColorPressed)
    BRISVANE_THEME_TEXT(generalButtonTextColor)
    BRISVANE_THEME_TEXT(generalButtonTextColorPressed)
    BRISVANE_THEME_TEXT(generalDefaultLabelColor)
    BRISVANE_THEME_TEXT(generalGreyLabelColor)
    BRISVANE_THEME_TEXT(generalGreyLabelOpacity)
    BRISVANE_THEME_TEXT(generalHeaderActiveColor)
    BRISVANE_THEME_TEXT(generalHeaderBackgroundColor)
    BRISVANE_THEME_TEXT(generalLabelOpacity)
    BRISVANE_THEME_TEXT(generalListViewItemActiveColor)
    BRISVANE_THEME_TEXT(generalListViewItemBackgroundColor)
    BRISVANE_THEME_TEXT(generalListViewSeparatorColor)
    BRISVANE_THEME_TEXT(generalLogoFileName)
    BRISVANE_THEME_TEXT(generalRadioButtonBackgroundColor)
    BRISVANE_THEME_TEXT(generalRadioButtonBorderColor)
    BRISVANE_THEME_TEXT(generalRadioButtonSelectedColor)
    BRISVANE_THEME_TEXT(generalSectionColor)
    BRISVANE_THEME_TEXT(generalSmallGreyLabelOpacity)
    BRISVANE_THEME_TEXT(generalSwitchBackgroundColor)
    BRISVANE_THEME_TEXT(generalSwitchBackgroundColorChecked)
    BRISVANE_THEME_TEXT(generalSwitchIndicatorColor)
    BRISVANE_THEME_TEXT(generalSwitchIndicatorColorChecked)
    BRISVANE_THEME_TEXT(generalTabBackgroundColor)
    BRISVANE_THEME_TEXT(generalTabFontColor)
    BRISVANE_THEME_TEXT(generalTabNonSelectedColor)
    BRISVANE_THEME_TEXT(generalTabSelectedColor)
    BRISVANE_THEME_TEXT(generalTextFieldBorderColor)
    BRISVANE_THEME_TEXT(connectionPageCirclesColor)
    BRISVANE_THEME_TEXT(connectionPageSettingsButtonBackgroundColor)
    BRISVANE_THEME_TEXT(connectionPageSettingsButtonBackgroundColorPressed)
    BRISVANE_THEME_TEXT(connectionPageSettingsButtonIconColor)
    BRISVANE_THEME_TEXT(connectionPageSettingsButtonTextColor)
    BRISVANE_THEME_TEXT(connectionPageSettingsButtonTextColorPressed)
    BRISVANE_THEME_TEXT(connectionPageVpnConnectedButtonGradientColor1)
    BRISVANE_THEME_TEXT(connectionPageVpnConnectedButtonGradientColor2)
    BRISVANE_THEME_TEXT(connectionPageVpnConnectedButtonGradientColor3)
    BRISVANE_THEME_TEXT(connectionPageVpnDisconnectedButtonGradientColor1)
    BRISVANE_THEME_TEXT(connectionPageVpnDisconnectedButtonGradientColor2)
    BRISVANE_THEME_TEXT(connectionPageVpnDisconnectedButtonGradientColor3)
    BRISVANE_THEME_TEXT(connectionPageVpnSwitchBackgroundColor)
    BRISVANE_THEME_TEXT(connectionPageVpnSwitchLabelColor)
    BRISVANE_THEME_TEXT(connectionPageVpnDurationBackgroundColor)
    BRISVANE_THEME_TEXT(connectionPageVpnDurationLabelColor)
    BRISVANE_THEME_TEXT(connectionPageVpnTimerLabelColor)
    BRISVANE_THEME_TEXT(settingsPageDefaultLabelColor1)
    BRISVANE_THEME_TEXT(settingsPageDefaultLabelColor2)
    BRISVANE_THEME_TEXT(settingsPageHeaderBackgroundColor)
    Q_PROPERTY(bool brandingEnabled READ brandingEnabled NOTIFY brandingEnabledChanged)
    Q_PROPERTY(bool darkStyle READ darkStyle NOTIFY darkStyleChanged)
    Q_PROPERTY(bool generalComboBoxUsesListViewTheme READ generalComboBoxUsesListViewTheme NOTIFY
            generalComboBoxUsesListViewThemeChanged)
    Q_PROPERTY(int scrollBarWidth READ scrollBarWidth NOTIFY scrollBarWidthChanged)
    Q_PROPERTY(bool settingsPageShowLogs READ settingsPageShowLogs CONSTANT)

public:
    // A branding file larger than this is not read at all.
    static constexpr qint64 maxBrandingFileSize = 1024 * 1024;

    explicit Theme(QObject *parent = nullptr);

    // Starts out true, from the member's initialiser.
    bool brandingEnabled() const { return m_brandingEnabled; }
    // Starts out false, from the member's initialiser, so the light style is the default.
    bool darkStyle() const { return m_darkStyle; }
    bool generalComboBoxUsesListViewTheme() const;
    // Always 4, whatever the style or branding, so anything bound to scrollBarWidth sees the same
    // width.
    int scrollBarWidth() const { return 4; }
    // Declared CONSTANT, so QML reads it once and never watches it for changes.
    bool settingsPageShowLogs() const;

    QString brandingFolder() const;
    QString defaultBrandingFilePath() const;
    QList<ThemeProperty> allProperties() const;
    QList<ThemeProperty> sectionProperties() const;

    // Q_INVOKABLE, so QML can call this and the four methods after it directly; useStyle defaults
    // to true when QML passes only the icon name.
    Q_INVOKABLE QString iconSource(const QString &iconName, bool useStyle = true) const;
    Q_INVOKABLE QString updateResourceProperty(const QString &value) const;
    Q_INVOKABLE bool load(const QString &url);
    Q_INVOKABLE bool save(const QString &url) const;
    // The opacity arrives as a float, not a double, so a value passed from QML is narrowed to
    // single precision.
    Q_INVOKABLE QString colorOpacity(const QString &sourceColor, float opacity) const;

public slots:
    // Takes a whole ThemeProperty, not just a value; ThemeProperty is registered with
    // Q_DECLARE_METATYPE, so it can travel through signal-slot connections and QVariant.
    void themePropertyChanged(const ThemeProperty &property);
    void onBrandingFileChanged(const QString &fileName);

signals:
    void brandingEnabledChanged(bool value);
    void darkStyleChanged(bool value);
    void generalComboBoxUsesListViewThemeChanged(bool value);
    void scrollBarWidthChanged(int value);
    // Unlike the per-property signals, this one carries a loaded flag rather than a value.
    void themeDataChanged(bool loaded);

private:
    // Every macro-made getter calls this with its own name as text: generalBackgroundColor() asks
    // for "generalBackgroundColor". A table key spelled any other way is never read by that
    // getter.
    QString text(const QString &name) const;
    bool flag(const QString &name) const;
    void resetDefaults();
    void loadBranding(const QString &path);
    void readStyleGroup(const QVariantMap &values);
    bool readMainFlag(const QVariant &value, const QString &key, bool defaultValue) const;
    void notifyAll(bool loaded);

    // True until something clears it, so branding counts as enabled by default.
    bool m_brandingEnabled = true;
    bool m_darkStyle = false;
    // Keyed by property name; QMap keeps its keys sorted, so iterating the table visits properties
    // in alphabetical order, not in declaration order.
    QMap<QString, ThemeProperty> m_table;
    QString m_brandingFilePath;
};
