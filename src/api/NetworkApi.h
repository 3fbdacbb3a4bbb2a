#pragma once

#include "api/Account.h"
#include "api/ApiConfig.h"
#include "api/Server.h"

#include <QObject>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The client's HTTPS client of the backend: server feed, public IP with its country, account data.
class NetworkApi : public QObject {
    Q_OBJECT

public:
    explicit NetworkApi(QObject *parent = nullptr);
    explicit NetworkApi(const ApiConfig &config, QObject *parent = nullptr);

    void requestWireguardData(const QString &userName, const QString &password);
    // An account request; without an authorization value it carries the deployment's API token.
    void sendAuthorizedRequest(const QString &url, const QString &authorization);
    // No request is sent afterwards.
    void stop();

    // Sorted feed order on success; the servers read before a break, unsorted, when the XML is broken.
    Servers parseServerList(const QString &text) const;

    Servers servers() const { return m_servers; }
    QString currentIp() const { return m_currentIp; }
    QString countryCode() const { return m_countryCode; }

    QString geoIpUrl() const;
    QString serverListUrl() const;
    // Without a user name, the bare accounts path.
    QString accountUrl(const QString &userName = QString()) const;

public slots:
    void doRequests();
    void requestServerList();
    void requestCurrentIpAddress();
    void onFinished(QNetworkReply *reply);

signals:
    void requestServerListFinished(const Servers &servers);
    void requestCurrentIpAddressFinished(const QString &ip, const QString &countryCode);
    void apiRequestAccountFinished(const Account &account);

private:
    QString url(const QString &path) const;
    QString kindOfUrl(const QString &url) const;
    void sendServerListRequest();
    void sendGeoIpRequest();
    void send(QNetworkRequest request);
    void handleError(QNetworkReply *reply, const QString &url);
    void handleGeoIpReply(const QByteArray &body, const QString &url);
    void handleServerListReply(const QByteArray &body, const QString &url);
    void handleAccountReply(const QByteArray &body);
    // The `data` member of a JSON reply; empty, and valid false, after a parse error.
    QVariantMap replyData(const QByteArray &body, bool *valid) const;

    ApiConfig m_config;
    QNetworkAccessManager *m_manager;
    QString m_countryCode;
    QString m_currentIp;
    Servers m_servers;
    bool m_stopped = false;
};
