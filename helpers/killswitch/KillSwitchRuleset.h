#pragma once

#include <QHostAddress>
#include <QString>

// The nftables scripts that put the block in place and lift it; each is applied as one transaction.
namespace KillSwitchRuleset {

QString tableName();
QString enable(const QHostAddress &server, bool allowLocal);
QString disable();

} // namespace KillSwitchRuleset
