/*
 * Builds ThemeProperty values and turns their type and section numbers into display text. The
 * int-section constructor turns one section number into a bit set and hands over to the bit-set
 * constructor. Equality compares all five fields. Both text lookups give an empty string for a
 * number outside their list.
 */
#include "theme/ThemeProperty.h"

#include <QStringList>

namespace {
ThemeProperty::Sections singleSection(int section)
{
    ThemeProperty::Sections sections;
    if (section >= 0 && section < ThemeProperty::sectionCount)
        sections.set(static_cast<size_t>(section));
    return sections;
}
} // namespace

ThemeProperty::ThemeProperty(const QString &name, const QVariant &value, int section, const QString &caption, int type)
    : ThemeProperty(name, value, singleSection(section), caption, type)
{
}

ThemeProperty::ThemeProperty(
    const QString &name, const QVariant &value, Sections sections, const QString &caption, int type)
    : caption(caption.isEmpty() ? name : caption)
    , value(value)
    , sections(sections)
    , name(name)
    , type(type)
{
}

bool ThemeProperty::operator==(const ThemeProperty &other) const
{
    // The caption counts too: two properties with the same name and value but different captions
    // are unequal.
    return caption == other.caption && value == other.value && sections == other.sections && name == other.name
        && type == other.type;
}

QString ThemeProperty::typeText() const
{
    return typeText(type);
}

QString ThemeProperty::typeText(int type)
{
    static const QStringList texts { QStringLiteral("Color"), QStringLiteral("Float"), QStringLiteral("Image"),
        QStringLiteral("Bool") };
    // QStringList::value returns an empty string for an index outside 0 to 3, so an unknown type
    // number, such as 4, yields "" rather than a crash.
    return texts.value(type);
}

QString ThemeProperty::sectionText(int section)
{
    // Kept in the order of the Section enum, so index 10 (SectionAppProperty) reads "App
    // property".
    static const QStringList texts { QStringLiteral("General"), QStringLiteral("Button"), QStringLiteral("Label"),
        QStringLiteral("ListView"), QStringLiteral("RadioButton"), QStringLiteral("Switch"),
        QStringLiteral("TabButton"), QStringLiteral("SettingsButton"), QStringLiteral("VpnConnectionButton"),
        QStringLiteral("Image"), QStringLiteral("App property") };
    return texts.value(section);
}
