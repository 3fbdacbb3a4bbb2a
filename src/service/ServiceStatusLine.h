#pragma once

#include <QString>

// One "started:" or "finished:" line from the service, split into its meaningful fields.
struct ServiceStatusLine {
    enum class Kind { None, Started, Finished };

    Kind kind = Kind::None;
    uint code = 0;
    QString processName;

    static ServiceStatusLine parse(const QString &line);
};
