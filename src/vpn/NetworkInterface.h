#pragma once

#include <QString>
#include <QVector>

// One adapter as the interface list shows it: its description and interface index.
struct NetworkInterface {
    QString name;
    int index = 0;

    bool operator==(const NetworkInterface &other) const { return name == other.name && index == other.index; }
};

using NetworkInterfaces = QVector<NetworkInterface>;
