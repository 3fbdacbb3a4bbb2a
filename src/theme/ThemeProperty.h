#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <bitset>

// One theme value with what the editor shows of it: caption, type and the sections it belongs to.
class ThemeProperty {
public:
    enum Type { Color = 0, Float = 1, Image = 2, Bool = 3 };
    enum Section {
        SectionGeneral = 0,
        SectionButton,
        SectionLabel,
        SectionListView,
        SectionRadioButton,
        SectionSwitch,
        SectionTabButton,
        SectionSettingsButton,
        SectionVpnConnectionButton,
        SectionImage,
        SectionAppProperty,
        NoSection = -1
    };
    static constexpr int sectionCount = 11;
    // Bit n set: the value belongs to the section of number n.
    using Sections = std::bitset<sectionCount>;

    ThemeProperty() = default;
    // section: 0 to 10, or -1 for none.
    ThemeProperty(const QString &name, const QVariant &value, int section, const QString &caption, int type);
    ThemeProperty(const QString &name, const QVariant &value, Sections sections, const QString &caption, int type);

    bool operator==(const ThemeProperty &other) const;
    bool operator!=(const ThemeProperty &other) const { return !(*this == other); }

    QString typeText() const;
    static QString typeText(int type);
    // Empty for a number outside 0 to 10.
    static QString sectionText(int section);

    QString caption;
    QVariant value;
    Sections sections;
    QString name;
    int type = Color;
};

Q_DECLARE_METATYPE(ThemeProperty)
