/*
 * Builds, on first use, one map from lower-case two-letter country codes to English country names,
 * taken from every locale Qt knows, and answers lookups both ways from it. Codes are lower-cased
 * before lookup, while names must match exactly.
 */
#include "api/CountryNames.h"

#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The locale database writes some names as joined capitalised words ("UnitedStates").
QString splitJoinedWords(const QString &name)
{
    static const QRegularExpression word(QStringLiteral("[A-Z][^A-Z]*"));
    QStringList words;
    auto matches = word.globalMatch(name);
    while (matches.hasNext())
        words << matches.next().captured().trimmed();
    // Example: "UnitedStates" becomes "United States". A name with a single capital stays as it
    // is.
    return words.size() >= 2 ? words.join(QLatin1Char(' ')) : name;
}

// Ordered by code, so the first match of a name is the lowest code.
const QMap<QString, QString> &table()
{
    static const QMap<QString, QString> names = [] {
        QMap<QString, QString> result;
        const auto locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry);
        for (const QLocale &locale : locales) {
            // Example: "en_US" gives "us". A region number such as "es_419" gives "419" and is
            // skipped because its length is not two.
            const QString code = locale.name().section(QLatin1Char('_'), -1).toLower();
            if (code.size() != 2 || locale.country() == QLocale::AnyCountry)
                continue;
            // Several locales share a country; each one writes the same name again under the same
            // code.
            result.insert(code, splitJoinedWords(QLocale::countryToString(locale.country())));
        }
        return result;
    }();
    return names;
}

} // namespace

namespace CountryNames {

QString countryName(const QString &code)
{
    return table().value(code.toLower());
}

QString countryCodeForName(const QString &name)
{
    const auto &names = table();
    // A linear scan in key order, so the lowest code with that name wins.
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (it.value() == name)
            return it.key();
    }
    return QString();
}

bool isKnownCountry(const QString &code)
{
    return table().contains(code.toLower());
}

} // namespace CountryNames
