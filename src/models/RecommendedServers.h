#pragma once

#include "api/Server.h"

#include <QStringList>

// Chooses the recommended servers from latency results.
namespace RecommendedServers {

constexpr int maxCount = 8;

// results are "address:value" texts in completion order; the first server of each country wins.
Servers fromPingResults(const Servers &catalogue, const QStringList &results);

} // namespace RecommendedServers
