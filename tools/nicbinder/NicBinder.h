#pragma once

#include <QObject>

namespace WindowsUtils {

// Switches the IPv6 binding of every network adapter the interface discovery lists.
class NicBinder : public QObject {
    Q_OBJECT

public:
    explicit NicBinder(QObject *parent = nullptr);
    ~NicBinder() override;

    bool applyIpv6Binding(bool enable);
};

} // namespace WindowsUtils
