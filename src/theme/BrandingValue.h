#pragma once

#include <QString>
#include <QVariant>

class ThemeProperty;

// Checks of the values a branding file offers, which come from outside the program.
namespace BrandingValue {

constexpr int maxLength = 1024;

// Empty when value may replace the value of entry; otherwise the reason, for the log.
QString problem(const ThemeProperty &entry, const QVariant &value, const QString &brandingFolder);
bool isBoolText(const QString &text);

} // namespace BrandingValue
