#pragma once

#include <QString>

// English country names of the two-letter codes, from the platform's locale database.
namespace CountryNames {

// Empty when the code is not known.
QString countryName(const QString &code);
// The first code, in ascending order, whose name is exactly the given one; empty when none.
QString countryCodeForName(const QString &name);
bool isKnownCountry(const QString &code);

} // namespace CountryNames
