#pragma once

#include <QString>

namespace Platform {

// Machine-wide folder under which the product's shared data folder lives; empty when none is known.
QString sharedDataBaseFolder();

// ".exe" on Windows, nothing elsewhere.
QString executableSuffix();

} // namespace Platform
