/*
 * Checks one text from a branding file against one theme property. It must be a string of at most
 * maxLength characters and then pass the check for the property's type. An empty result means the
 * text is accepted; otherwise the result is a phrase that completes a log sentence.
 */
#include "theme/BrandingValue.h"

#include "theme/ThemeProperty.h"

#include <QColor>
#include <QDir>

namespace BrandingValue {

namespace {
QString colorProblem(const ThemeProperty &entry, const QString &text)
{
    // This one names an icon variant instead of painting, "auto" lets the screen choose.
    if (entry.name == QLatin1String("connectionPageSettingsButtonIconColor") && text == QLatin1String("auto"))
        return {};
    return QColor::isValidColor(text) ? QString() : QStringLiteral("is not a color");
}

QString floatProblem(const QString &text)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    // The bounds are inclusive: "0", "0.5" and "1" pass, while "1.5" and "-0.1" do not.
    return ok && number >= 0.0 && number <= 1.0 ? QString() : QStringLiteral("is not a number from 0 to 1");
}

QString imageProblem(const QString &text, const QString &brandingFolder)
{
    if (text.isEmpty() || text.startsWith(QLatin1String("qrc:")) || text.startsWith(QLatin1String("file:///"))
        || QDir::isAbsolutePath(text))
        return {};
    // A relative name is taken inside the branding folder and must not climb out of it.
    const QString folder = QDir::cleanPath(brandingFolder) + QLatin1Char('/');
    // Example with folder "/opt/b": "img/../logo.png" resolves to "/opt/b/logo.png" and passes,
    // but "../x.png" resolves to "/opt/x.png" and fails. The trailing slash keeps "/opt/b2/..."
    // from matching.
    const QString resolved = QDir::cleanPath(folder + text);
    return resolved.startsWith(folder) ? QString() : QStringLiteral("leaves the branding folder");
}
} // namespace

bool isBoolText(const QString &text)
{
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
}

QString problem(const ThemeProperty &entry, const QVariant &value, const QString &brandingFolder)
{
    // A value that QSettings read as a list, such as unquoted text with commas, is not a QString
    // and is rejected here.
    if (value.userType() != QMetaType::QString)
        return QStringLiteral("is not a single text");
    const QString text = value.toString();
    if (text.size() > maxLength)
        return QStringLiteral("is longer than %1 characters").arg(maxLength);
    switch (entry.type) {
    case ThemeProperty::Color:
        return colorProblem(entry, text);
    case ThemeProperty::Float:
        return floatProblem(text);
    case ThemeProperty::Image:
        return imageProblem(text, brandingFolder);
    case ThemeProperty::Bool:
        return isBoolText(text) ? QString() : QStringLiteral("is neither true nor false");
    }
    return QStringLiteral("has an unknown type");
}

} // namespace BrandingValue
