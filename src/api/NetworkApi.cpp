/*
 * Sends GET requests to the backend over HTTPS for three things: the server feed, the public IP
 * with its country, and account data. Each request gets the configured extra CA certificates and a
 * NetworkReplyTimeout. Every finished reply comes to onFinished, which routes it by comparing the
 * reply URL with the URLs this class builds. Parsed results are stored, then emitted through the
 * three finished signals. A failed request emits an empty result on the same signal, so a listener
 * of a recognised URL always gets one answer. After stop() no new request goes out, but replies
 * already running still arrive.
 */
#include "api/NetworkApi.h"

#include "api/NetworkReplyTimeout.h"
#include "api/ServerList.h"
#include "common/DebugMode.h"
#include "common/Log.h"
#include "common/Utils.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QXmlStreamReader>

namespace {
const QString geoIpPath = QStringLiteral("/v3/geoip");
const QString serverFeedPath = QStringLiteral("/feeds/serverinfo.xml");
const QString accountPath = QStringLiteral("/v3_1/accounts");
const QString privateAccountsPath = QStringLiteral("/v3_1/private/accounts");
const QByteArray jsonType = QByteArrayLiteral("application/json");

// A missing or non-numeric attribute reads as 0, so callers cannot tell absent from zero.
int readInteger(const QXmlStreamAttributes &attributes, const QString &name)
{
    return attributes.value(name).toInt();
}

// Maps one <server> element; the feed's cpu attribute becomes the load.
Server readServer(const QXmlStreamAttributes &attributes)
{
    Server server;
    server.country = attributes.value(QStringLiteral("country")).toString();
    server.city = attributes.value(QStringLiteral("city")).toString();
    // Strips every occurrence of the country plus a space from the city, e.g. country "DE" and
    // city "DE Berlin" give "Berlin".
    server.city.remove(server.country + QLatin1Char(' '));
    server.ip = attributes.value(QStringLiteral("ip")).toString();
    // The address doubles as the id, so two feed servers with the same address and fields compare
    // equal in parseServerList.
    server.id = server.ip;
    server.name = attributes.value(QStringLiteral("name")).toString();
    server.capacity = readInteger(attributes, QStringLiteral("capacity"));
    server.load = attributes.value(QStringLiteral("cpu")).toFloat();
    return server;
}
} // namespace

NetworkApi::NetworkApi(QObject *parent)
    : NetworkApi(ApiConfig::fromDeployment(), parent)
{
}

NetworkApi::NetworkApi(const ApiConfig &config, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_manager(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("NetworkApi"));
    qRegisterMetaType<Server>("Server");
    qRegisterMetaType<Servers>("Servers");
    qRegisterMetaType<Account>("Account");
    connect(m_manager, &QNetworkAccessManager::finished, this, &NetworkApi::onFinished);
}

QString NetworkApi::geoIpUrl() const
{
    return url(geoIpPath);
}

QString NetworkApi::serverListUrl() const
{
    // The QUrl round-trip puts a configured feed URL into the form a reply reports, because
    // onFinished compares URLs exactly.
    return m_config.serverListUrl.isEmpty() ? url(serverFeedPath) : QUrl(m_config.serverListUrl).toString();
}

// Percent-encoding turns, for example, "a b/c" into "a%20b%2Fc", so a slash cannot add a path
// level.
QString NetworkApi::accountUrl(const QString &userName) const
{
    if (userName.isEmpty())
        return url(privateAccountsPath);
    // The user name is one path segment, whatever characters it holds.
    return url(
        QStringLiteral("%1/%2").arg(privateAccountsPath, QString::fromLatin1(QUrl::toPercentEncoding(userName))));
}

QString NetworkApi::url(const QString &path) const
{
    // In the form a reply reports its URL (host lower-cased), so that replies find their handler.
    return QUrl(QStringLiteral("%1%2%3").arg(QStringLiteral("https://"), m_config.apiHost, path)).toString();
}

// Labels a URL for log lines only. A URL under the private accounts path gets "API Accounts URL",
// and anything unknown gets a placeholder.
QString NetworkApi::kindOfUrl(const QString &url) const
{
    if (url.contains(geoIpPath))
        return QStringLiteral("API GEO IP URL");
    if (url.contains(serverFeedPath))
        return QStringLiteral("API Serverlist URL");
    if (url.contains(accountPath))
        return QStringLiteral("API Account URL");
    if (url.contains(privateAccountsPath))
        return QStringLiteral("API Accounts URL");
    return QStringLiteral("API *** URL");
}

// Both requests run concurrently; their replies and signals may come in either order.
void NetworkApi::doRequests()
{
    requestServerList();
    requestCurrentIpAddress();
}

void NetworkApi::requestServerList()
{
    if (m_stopped)
        return;
    send(QNetworkRequest(QUrl(serverListUrl())));
}

void NetworkApi::requestCurrentIpAddress()
{
    if (m_stopped)
        return;
    Log::info(this) << "Request current IP address";
    QNetworkRequest request { QUrl(geoIpUrl()) };
    request.setRawHeader("Accept", jsonType);
    send(request);
}

void NetworkApi::requestWireguardData(const QString &userName, const QString &password)
{
    if (m_stopped)
        return;
    Log::info(this) << "Request wireguard data";
    // Basic credentials are the Base64 of the UTF-8 "user:password", e.g. "ann:pw" becomes
    // "YW5uOnB3".
    const QByteArray credentials = QStringLiteral("%1:%2").arg(userName, password).toUtf8().toBase64();
    sendAuthorizedRequest(accountUrl(userName), QStringLiteral("Basic %1").arg(QString::fromLatin1(credentials)));
}

void NetworkApi::sendAuthorizedRequest(const QString &url, const QString &authorization)
{
    if (m_stopped)
        return;
    QNetworkRequest request { QUrl(url) };
    const QString value = authorization.isEmpty() ? QStringLiteral("Bearer %1").arg(m_config.apiToken) : authorization;
    request.setRawHeader("Authorization", value.toUtf8());
    request.setRawHeader("Accept", jsonType);
    send(request);
}

void NetworkApi::stop()
{
    m_stopped = true;
}

// Takes the request by value so its SSL configuration can be extended without touching the
// caller's copy. The configured CAs are added to those the request already trusts.
void NetworkApi::send(QNetworkRequest request)
{
    QSslConfiguration ssl = request.sslConfiguration();
    ssl.addCaCertificates(m_config.caCertificates);
    request.setSslConfiguration(ssl);
    QNetworkReply *reply = m_manager->get(request);
    // The timeout object is parented to the reply, so it is freed with the reply and needs no
    // owner here.
    new NetworkReplyTimeout(reply, m_config.timeoutMs);
}

// The reply URL is compared with the freshly built URLs. Geo-IP and feed replies must match
// exactly, while account replies only need the accounts prefix, so any user name matches. A
// successful reply that matches none of them is dropped silently.
void NetworkApi::onFinished(QNetworkReply *reply)
{
    // Deletion is deferred to the event loop, so the reply stays usable for the rest of this call
    // on every path.
    reply->deleteLater();
    const QString replyUrl = reply->url().toString();
    // Errors, including time-outs cancelled by NetworkReplyTimeout, are handled before any body is
    // read.
    if (reply->error() != QNetworkReply::NoError) {
        handleError(reply, replyUrl);
        return;
    }
    const QByteArray body = reply->readAll();
    if (replyUrl == geoIpUrl())
        handleGeoIpReply(body, replyUrl);
    else if (replyUrl == serverListUrl())
        handleServerListReply(body, replyUrl);
    else if (replyUrl.startsWith(accountUrl()))
        handleAccountReply(body);
}

void NetworkApi::handleError(QNetworkReply *reply, const QString &url)
{
    const QString kind = kindOfUrl(url);
    Log::warning(this) << QStringLiteral("'%1' finished, error: %2 (code: %3)")
                              .arg(kind, reply->errorString())
                              .arg(static_cast<int>(reply->error()));
    if (url == geoIpUrl())
        emit requestCurrentIpAddressFinished(QStringLiteral("0.0.0.0"), QString());
    else if (url == serverListUrl())
        emit requestServerListFinished(Servers());
    else if (url.startsWith(accountUrl()))
        emit apiRequestAccountFinished(Account());
    else
        Log::info(this) << QStringLiteral("API Request URL: %1").arg(kind);
}

void NetworkApi::handleGeoIpReply(const QByteArray &body, const QString &url)
{
    if (debugMode())
        Log::info(this) << "Parse geo reply: " << QString::fromUtf8(body);
    // Passing no validity flag means a broken body still goes on, yielding an empty IP and
    // country.
    const QVariantMap data = replyData(body, nullptr);
    const QString ip = data.value(QStringLiteral("ip")).toString();
    const QString countryCode = data.value(QStringLiteral("iso_code")).toString();
    Log::info(this) << QStringLiteral("Request '%1' finished, %2, valid: %3")
                           .arg(kindOfUrl(url), ServerList::locationLogText(ip, countryCode, false),
                               Utils::boolToString(Utils::isIpv4Address(ip)));
    // Stored and emitted even when the IP is not a valid IPv4 address; the log only records the
    // validity.
    m_currentIp = ip;
    m_countryCode = countryCode;
    emit requestCurrentIpAddressFinished(ip, countryCode);
}

void NetworkApi::handleServerListReply(const QByteArray &body, const QString &url)
{
    // Replaces the stored list even when parsing yields nothing.
    m_servers = parseServerList(QString::fromUtf8(body));
    Log::info(this) << QStringLiteral("Request '%1' finished, %2 servers in %3 countries")
                           .arg(kindOfUrl(url))
                           .arg(m_servers.size())
                           .arg(ServerList::countryCodes(m_servers).size());
    emit requestServerListFinished(m_servers);
}

void NetworkApi::handleAccountReply(const QByteArray &body)
{
    bool valid = false;
    // A body that is not JSON gives a default Account, but the signal is still emitted.
    const QVariantMap data = replyData(body, &valid);
    Account account;
    if (valid) {
        account.id = data.value(QStringLiteral("id")).toULongLong();
        account.username = data.value(QStringLiteral("username")).toString();
        account.status = data.value(QStringLiteral("status")).toString();
        account.created = data.value(QStringLiteral("created")).toString();
        account.updated = data.value(QStringLiteral("updated")).toString();
        account.wgIp = data.value(QStringLiteral("wg_ip")).toString();
        account.wgPrivateKey = data.value(QStringLiteral("wg_private_key")).toString();
        // The server key comes from the configuration, not from the reply.
        account.serverPublicKey = m_config.serverPublicKey;
    }
    emit apiRequestAccountFinished(account);
}

QVariantMap NetworkApi::replyData(const QByteArray &body, bool *valid) const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    const bool parsed = error.error == QJsonParseError::NoError;
    if (valid)
        *valid = parsed;
    if (!parsed) {
        Log::critical(this) << QStringLiteral("Cannot parse JSON document. Error: '%1'").arg(error.errorString());
        return QVariantMap();
    }
    return document.toVariant().toMap().value(QStringLiteral("data")).toMap();
}

Servers NetworkApi::parseServerList(const QString &text) const
{
    Servers result;
    QStringList unavailable;
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        // Only start tags named server matter; every other token is skipped.
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("server"))
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        // A server is dropped only when both visible and status read as 0, which includes both
        // attributes being absent.
        if (readInteger(attributes, QStringLiteral("visible")) == 0
            && readInteger(attributes, QStringLiteral("status")) == 0)
            continue;
        const Server server = readServer(attributes);
        // Equality compares every field except load, so servers differing only in load count as
        // duplicates and the first one wins.
        if (result.contains(server)) {
            Log::warning(this) << QStringLiteral("Duplicate server detected: '%1'").arg(server.describe());
            continue;
        }
        const QString cpu = attributes.value(QStringLiteral("cpu")).toString();
        // The raw cpu text is checked, so only exactly "0.00" marks a server unavailable; "0" or
        // "0.0" are kept.
        if (cpu == QLatin1String("0.00")) {
            unavailable << QStringLiteral("%1 (%2)").arg(server.displayText(), cpu);
            continue;
        }
        result << server;
    }
    // On a parse error the servers read so far are returned before grouping, and the unavailable
    // list is not logged.
    if (reader.hasError()) {
        Log::critical(this) << "Cannot parse XML: " << reader.errorString();
        return result;
    }
    if (!unavailable.isEmpty())
        Log::warning(this) << QStringLiteral("Not available servers: %1").arg(unavailable.join(QStringLiteral(", ")));
    return ServerList::groupAndSort(result);
}
