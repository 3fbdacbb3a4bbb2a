#pragma once

#include "TunnelConfig.h"

#include <QObject>
#include <QProcess>

// The WireGuard interface with its addresses and routes, made with the kernel module or wireguard-go.
class Tunnel : public QObject {
    Q_OBJECT

public:
    static const QString interfaceName;

    explicit Tunnel(QObject *parent = nullptr);
    ~Tunnel() override;

    // Empty error on success; on failure whatever was made is taken down again.
    bool up(const TunnelConfig &config, QString *error);
    void down();
    bool exists() const;
    bool handshakeDone() const;
    bool transfer(quint64 *received, quint64 *sent) const;

    // Removes the interface of an earlier "up", from any process.
    static bool remove();

private:
    bool createInterface(QString *error);
    bool routeEndpoint(const QString &host, QString *error);
    QString wgShow(const QString &what) const;

    QProcess m_userspace;
    QString m_endpointRoute;
};
