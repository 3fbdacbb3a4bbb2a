/*
 * Loads, validates, holds and writes the client's preferences in a per-user native settings store,
 * split into a general group and a theme editor group. The constructor sets the credential key,
 * reads the general group, then reads the theme editor group, whose step also checks the language
 * read before it. Setters change memory only and emit their signal only when the value really
 * changes. saveGeneralSettings, saveThemeditorSettings, storeFavorite and the recent-server savers
 * are what write to the store. The port in use comes from the protocol and the chosen TCP or UDP
 * index, and port 0 is shown as automatic.
 */
#include "common/Settings.h"

#include "app/AutoStart.h"
#include "common/Log.h"
#include "common/Utils.h"
#include "deployment/Deployment.h"
#include "platform/OsName.h"
#include "vpn/WireGuardSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// Every key below is read and written inside one of these groups; recentServers spells the group
// prefix out itself.
const QString generalGroup = QStringLiteral("Settings");
const QString themeditorGroup = QStringLiteral("Themeditor");

const QString keyAllowAccessToLocalDevices = QStringLiteral("allowAccessToLocalDevices");
const QString keyAutoReconnect = QStringLiteral("autoReconnectToVpn");
const QString keyAutoUpdateEnabled = QStringLiteral("autoUpdateEnabled");
const QString keyConnectToLastLocation = QStringLiteral("connectToLastLocation");
const QString keyCurrentServerId = QStringLiteral("currentServerId");
const QString keyIpv6Enabled = QStringLiteral("ipv6Enabled");
const QString keyKillswitchEnabled = QStringLiteral("killswitchEnabled");
const QString keyLanguage = QStringLiteral("language");
const QString keyMtuSize = QStringLiteral("mtuSize");
const QString keyNetworkProtocol = QStringLiteral("networkProtocol");
const QString keyPassword = QStringLiteral("password");
const QString keyShowNotifications = QStringLiteral("showNotifications");
const QString keyStartMinimized = QStringLiteral("startMinimized");
const QString keyUserName = QStringLiteral("userName");
const QString keyTcpPortIndex = QStringLiteral("tcpPortIndex");
const QString keyUdpPortIndex = QStringLiteral("udpPortIndex");
const QString keyFavorites = QStringLiteral("favorites");
const QString keyRecentServers = QStringLiteral("recentServers");
const QString keyThemeditorLastOpenedUrl = QStringLiteral("themeditorLastOpenedUrl");

// saveRecentServers drops the oldest entries beyond this count.
constexpr int maxRecentServers = 3;
// currentPort returns these fixed ports for the stealth and WireGuard protocols, whatever the port
// indexes hold.
constexpr quint16 stealthPort = 443;
constexpr quint16 wireGuardPort = 55888;

// A stored value that does not convert to the wanted type reads as that type's zero value.
template<typename T> T readValue(const QSettings &store, const QString &key, const T &fallback)
{
    QVariant value = store.value(key);
    // A missing key returns the caller's fallback, which loadGeneralSettings passes as the
    // member's current default.
    if (!value.isValid())
        return fallback;
    // Example: an mtuSize stored as "abc" fails to convert to int and loads as 0, not as the
    // fallback.
    if (!value.convert(qMetaTypeId<T>()))
        return T();
    return value.value<T>();
}

// QVariant turns any text but "", "0" and "false" into true; only real boolean values count here.
template<> bool readValue<bool>(const QSettings &store, const QString &key, const bool &fallback)
{
    const QVariant value = store.value(key);
    if (!value.isValid())
        return fallback;
    // A real boolean is used as it is; a store that hands back text is handled below.
    if (value.userType() == QMetaType::Bool)
        return value.toBool();
    // Example: "true" and "1" read as true, while "yes" or "2" read as false.
    const QString text = value.toString();
    return text == QLatin1String("true") || text == QLatin1String("1");
}

// Keeps the table order, so a position in the display list equals a port index.
QStringList portTexts(const QVector<quint16> &ports)
{
    QStringList texts;
    for (quint16 port : ports)
        texts << QString::number(port);
    return texts;
}

// Any index outside the table falls back to 0; in the TCP table that entry is the automatic port.
int validPortIndex(int index, const QVector<quint16> &ports)
{
    return index >= 0 && index < ports.size() ? index : 0;
}

// Accepts an IPv4 address, any two-character id, or text that QUrl takes as a host name in strict
// mode; an empty id fails every test.
bool isValidServerId(const QString &id)
{
    if (Utils::isIpv4Address(id) || id.size() == 2)
        return true;
    QUrl url;
    url.setHost(id, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty();
}
} // namespace

Settings *Settings::instance()
{
    // A function-local static, so it is built on the first call and destroyed at exit.
    static Settings settings;
    return &settings;
}

Settings::Settings(QObject *parent)
    : QObject(parent)
    , m_store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("VPN"), QStringLiteral("Velotrask"))
    , m_networkProtocol(isWireGuardSupported() ? ProtocolWireGuard : ProtocolUdp)
    , m_themeditorLastOpenedUrl(
          QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)))
{
    setObjectName(QStringLiteral("Settings"));
    // The key must be in place before loadGeneralSettings, which decrypts the stored credentials.
    m_cipher.setKey(Deployment::credentialKey());
    loadGeneralSettings();
    // Runs after the general load because it checks the language that load read.
    loadThemeditorSettings();
}

const QVector<quint16> &Settings::tcpPorts()
{
    // Index 0 holds port 0, which currentPort returns as is and currentPortText shows as "auto";
    // the default TCP index is therefore the automatic one.
    static const QVector<quint16> ports { 0, 20, 21, 23, 53, 80, 110, 143, 3389, 8080 };
    return ports;
}

const QVector<quint16> &Settings::udpPorts()
{
    // No entry is 0, so a UDP selection always names a concrete port.
    static const QVector<quint16> ports { 53, 88, 123 };
    return ports;
}

const QVector<Settings::Language> &Settings::languages()
{
    // The order fixes the positions used by languageIndex and languageList; only the code is kept
    // in the store.
    static const QVector<Language> list {
        { QStringLiteral("English"), QStringLiteral("en") },
        { QStringLiteral("Bahasa Indonesia"), QStringLiteral("id") },
        { QStringLiteral("Bahasa Melayu"), QStringLiteral("my") },
        { QStringLiteral("Español"), QStringLiteral("es") },
        { QStringLiteral("Français"), QStringLiteral("fr") },
        { QStringLiteral("Nederlands"), QStringLiteral("nl") },
        { QStringLiteral("Pilipino"), QStringLiteral("ph") },
        { QStringLiteral("Tiếng Việt"), QStringLiteral("vn") },
        { QStringLiteral("Русский"), QStringLiteral("ru") },
        { QStringLiteral("ไทย"), QStringLiteral("th") },
        { QStringLiteral("日本語"), QStringLiteral("jp") },
        { QStringLiteral("简体中文"), QStringLiteral("cn") },
    };
    return list;
}

void Settings::loadGeneralSettings()
{
    m_store.beginGroup(generalGroup);
    // Each read passes the member's current value as its fallback, so a missing key keeps the
    // class default.
    m_allowAccessToLocalDevices = readValue(m_store, keyAllowAccessToLocalDevices, m_allowAccessToLocalDevices);
    m_autoReconnectionOnError = readValue(m_store, keyAutoReconnect, m_autoReconnectionOnError);
    m_autoUpdateEnabled = readValue(m_store, keyAutoUpdateEnabled, m_autoUpdateEnabled);
    m_connectToLastLocation = readValue(m_store, keyConnectToLastLocation, m_connectToLastLocation);
    m_currentServerId = readValue(m_store, keyCurrentServerId, m_currentServerId);
    m_ipv6Enabled = readValue(m_store, keyIpv6Enabled, m_ipv6Enabled);
    m_killswitchEnabled = readValue(m_store, keyKillswitchEnabled, m_killswitchEnabled);
    m_language = readValue(m_store, keyLanguage, m_language);
    m_mtuSize = readValue(m_store, keyMtuSize, m_mtuSize);
    m_networkProtocol = readValue(m_store, keyNetworkProtocol, m_networkProtocol);
    m_showNotifications = readValue(m_store, keyShowNotifications, m_showNotifications);
    m_startMinimized = readValue(m_store, keyStartMinimized, m_startMinimized);
    m_favorites = readValue(m_store, keyFavorites, m_favorites);
    // Credentials are read as stored text and are decrypted below, after the group is closed.
    const QString storedPassword = readValue(m_store, keyPassword, QString());
    const QString storedUserName = readValue(m_store, keyUserName, QString());
    // The port indexes are kept in locals so that the setters can range-check them below.
    const int storedTcpPortIndex = readValue(m_store, keyTcpPortIndex, m_tcpPortIndex);
    const int storedUdpPortIndex = readValue(m_store, keyUdpPortIndex, m_udpPortIndex);
    m_store.endGroup();

    // An id that fails isValidServerId is dropped, so the client starts without a current server.
    if (!isValidServerId(m_currentServerId))
        m_currentServerId.clear();
    // A stored WireGuard choice on a system without support falls back to UDP; any other stored
    // value is kept as read.
    if (m_networkProtocol == ProtocolWireGuard && !isWireGuardSupported())
        m_networkProtocol = ProtocolUdp;
    m_password = m_cipher.decryptToString(storedPassword);
    m_userName = m_cipher.decryptToString(storedUserName);
    // The setters clamp through validPortIndex, so a stored TCP index of 12 becomes 0. They can
    // emit change signals during construction.
    setTcpPortIndex(storedTcpPortIndex);
    setUdpPortIndex(storedUdpPortIndex);
}

void Settings::loadThemeditorSettings()
{
    m_store.beginGroup(themeditorGroup);
    // readValue converts the stored variant to QUrl; a value that does not convert gives an empty
    // URL.
    m_themeditorLastOpenedUrl = readValue(m_store, keyThemeditorLastOpenedUrl, m_themeditorLastOpenedUrl);
    m_store.endGroup();

    // A language code that is not in the fixed list is cleared. An empty code stays empty, and
    // languageIndex then reports 0.
    const bool knownLanguage = std::any_of(
        languages().cbegin(), languages().cend(), [this](const Language &entry) { return entry.code == m_language; });
    if (!m_language.isEmpty() && !knownLanguage)
        m_language.clear();
}

void Settings::setLanguage(const QString &language)
{
    if (m_language == language)
        return;
    m_language = language;
    emit languageChanged(m_language);
}

void Settings::setPassword(const QString &password)
{
    if (m_password == password)
        return;
    // simplified trims the ends and collapses inner whitespace, so "  a  b " is kept as "a b". The
    // second check avoids a signal when only whitespace differs.
    const QString simplified = password.simplified();
    if (m_password == simplified)
        return;
    m_password = simplified;
    emit passwordChanged();
}

void Settings::setUserName(const QString &userName)
{
    if (m_userName == userName)
        return;
    // Same normalization as setPassword, so a stored user name never carries outer or repeated
    // whitespace.
    const QString simplified = userName.simplified();
    if (m_userName == simplified)
        return;
    m_userName = simplified;
    emit userNameChanged();
}

QStringList Settings::allowedTcpPortsList() const
{
    // Built from the port table on each call; the property is CONSTANT because the table is fixed.
    return portTexts(tcpPorts());
}

QStringList Settings::allowedUdpPortsList() const
{
    return portTexts(udpPorts());
}

QStringList Settings::languageList() const
{
    QStringList names;
    for (const Language &entry : languages())
        names << entry.name;
    return names;
}

void Settings::setAllowAccessToLocalDevices(bool allow)
{
    if (m_allowAccessToLocalDevices == allow)
        return;
    m_allowAccessToLocalDevices = allow;
    emit allowAccessToLocalDevicesChanged(allow);
}

void Settings::setAutoReconnectionOnError(bool reconnect)
{
    if (m_autoReconnectionOnError == reconnect)
        return;
    m_autoReconnectionOnError = reconnect;
    emit autoReconnectionOnErrorChanged(reconnect);
}

void Settings::setAutoUpdateEnabled(bool enabled)
{
    if (m_autoUpdateEnabled == enabled)
        return;
    m_autoUpdateEnabled = enabled;
    emit autoUpdateEnabledChanged(enabled);
}

void Settings::setConnectToLastLocation(bool connect)
{
    if (m_connectToLastLocation == connect)
        return;
    m_connectToLastLocation = connect;
    emit connectToLastLocationChanged(connect);
}

void Settings::setIpv6Enabled(bool enabled)
{
    if (m_ipv6Enabled == enabled)
        return;
    m_ipv6Enabled = enabled;
    emit ipv6EnabledChanged(enabled);
}

void Settings::setKillswitchEnabled(bool enabled)
{
    if (m_killswitchEnabled == enabled)
        return;
    m_killswitchEnabled = enabled;
    emit killswitchEnabledChanged(enabled);
}

void Settings::setShowNotifications(bool show)
{
    if (m_showNotifications == show)
        return;
    m_showNotifications = show;
    emit showNotificationsChanged(show);
}

bool Settings::launchAppOnStartup() const
{
    // There is no member behind this: the auto-start state is asked for on every read, and
    // saveGeneralSettings never stores it.
    return isAutoStartEnabled();
}

void Settings::setLaunchAppOnStartup(bool launch)
{
    if (isAutoStartEnabled() == launch)
        return;
    // The change is made outside the store by constructing AutoStart with the wanted state; the
    // signal carries the requested value.
    AutoStart(launch);
    emit launchAppOnStartupChanged(launch);
}

int Settings::languageIndex() const
{
    // A linear search over the fixed list; an empty or unknown code yields 0, the first entry.
    for (int i = 0; i < languages().size(); ++i) {
        if (languages().at(i).code == m_language)
            return i;
    }
    return 0;
}

void Settings::setLanguageIndex(int index)
{
    // An out-of-range index is ignored without a signal; a valid one goes through setLanguage,
    // which emits languageChanged only if the code differs.
    if (index < 0 || index >= languages().size())
        return;
    setLanguage(languages().at(index).code);
}

void Settings::setMtuSize(int mtuSize)
{
    if (m_mtuSize == mtuSize)
        return;
    // The new size is applied to each interface given to setNetworkInterfaces before it is
    // recorded; with no interfaces only memory changes. Utils::setInterfaceMtu turns 0 or less
    // into 1500.
    for (const NetworkInterface &networkInterface : qAsConst(m_networkInterfaces))
        Utils::setInterfaceMtu(networkInterface.index, mtuSize);
    m_mtuSize = mtuSize;
    emit mtuSizeChanged(mtuSize);
}

void Settings::setNetworkProtocol(int protocol)
{
    if (m_networkProtocol == protocol)
        return;
    m_networkProtocol = protocol;
    emit networkProtocolChanged(protocol);
}

void Settings::setStartMinimized(int mode)
{
    if (m_startMinimized == mode)
        return;
    m_startMinimized = mode;
    emit startMinimizedChanged(mode);
}

void Settings::setTcpPortIndex(int index)
{
    // The index is clamped first, so both the comparison and the signal use a valid index.
    index = validPortIndex(index, tcpPorts());
    if (m_tcpPortIndex == index)
        return;
    m_tcpPortIndex = index;
    emit tcpPortIndexChanged(index);
}

void Settings::setUdpPortIndex(int index)
{
    index = validPortIndex(index, udpPorts());
    if (m_udpPortIndex == index)
        return;
    m_udpPortIndex = index;
    emit udpPortIndexChanged(index);
}

void Settings::setThemeditorLastOpenedUrl(const QUrl &url)
{
    m_themeditorLastOpenedUrl = QUrl::fromLocalFile(QFileInfo(url.toLocalFile()).absolutePath());
    emit themeditorLastOpenedUrlChanged(m_themeditorLastOpenedUrl);
}

QString Settings::fileName() const
{
    return m_store.fileName();
}

bool Settings::isWritable() const
{
    return m_store.isWritable();
}

bool Settings::vaildCredentials() const
{
    // Whitespace-only values count as empty, so both values must contain visible text.
    return !m_userName.simplified().isEmpty() && !m_password.simplified().isEmpty();
}

QString Settings::osName() const
{
    return Platform::osFamilyName();
}

QString Settings::titleName() const
{
    return QStringLiteral(BRISVANE_PRODUCT_TITLE);
}

void Settings::saveCurrentServerId(const QString &id)
{
    // Writes the whole general group, not only the id, so any setter changes not yet saved are
    // stored too.
    if (m_currentServerId != id)
        m_currentServerId = id;
    saveGeneralSettings();
}

void Settings::saveGeneralSettings()
{
    m_store.beginGroup(generalGroup);
    m_store.setValue(keyAllowAccessToLocalDevices, m_allowAccessToLocalDevices);
    m_store.setValue(keyAutoReconnect, m_autoReconnectionOnError);
    m_store.setValue(keyAutoUpdateEnabled, m_autoUpdateEnabled);
    m_store.setValue(keyConnectToLastLocation, m_connectToLastLocation);
    m_store.setValue(keyCurrentServerId, m_currentServerId);
    m_store.setValue(keyIpv6Enabled, m_ipv6Enabled);
    m_store.setValue(keyKillswitchEnabled, m_killswitchEnabled);
    m_store.setValue(keyLanguage, m_language);
    m_store.setValue(keyMtuSize, m_mtuSize);
    m_store.setValue(keyNetworkProtocol, m_networkProtocol);
    // Credentials reach the store only in encrypted form; favorites and recent servers are written
    // by their own methods.
    m_store.setValue(keyPassword, m_cipher.encryptToString(m_password));
    m_store.setValue(keyShowNotifications, m_showNotifications);
    m_store.setValue(keyStartMinimized, m_startMinimized);
    m_store.setValue(keyUserName, m_cipher.encryptToString(m_userName));
    // The indexes are written as quint16; loadGeneralSettings reads them back as int and clamps
    // them.
    m_store.setValue(keyTcpPortIndex, static_cast<quint16>(m_tcpPortIndex));
    m_store.setValue(keyUdpPortIndex, static_cast<quint16>(m_udpPortIndex));
    m_store.endGroup();
    // sync runs before the permission change so that the file exists with its final contents.
    m_store.sync();
    // The store holds the credentials; on systems where it is a file, only its owner may read it.
    if (QFileInfo(fileName()).isFile())
        QFile::setPermissions(fileName(), QFile::ReadOwner | QFile::WriteOwner);
}

void Settings::saveThemeditorSettings()
{
    m_store.beginGroup(themeditorGroup);
    m_store.setValue(keyThemeditorLastOpenedUrl, m_themeditorLastOpenedUrl);
    m_store.endGroup();
    m_store.sync();
}

void Settings::storeFavorite(const QString &id, bool favorite)
{
    if (favorite) {
        // removeDuplicates keeps the first occurrence, so marking an existing favorite again
        // leaves its position unchanged.
        m_favorites << id;
        m_favorites.removeDuplicates();
    } else {
        m_favorites.removeAll(id);
    }
    // Only the favorites key is written, and no sync follows, so QSettings writes it later on its
    // own.
    m_store.beginGroup(generalGroup);
    m_store.setValue(keyFavorites, m_favorites);
    m_store.endGroup();
}

QStringList Settings::recentServers() const
{
    // Reads the key by its full group path, because this const method cannot open a group on the
    // store.
    return readValue(m_store, generalGroup + QLatin1Char('/') + keyRecentServers, QStringList());
}

void Settings::saveRecentServers(const QStringList &ids)
{
    QStringList recent = ids;
    // Example with three kept: [a, b, a, c, d] loses the second a to removeDuplicates, then the
    // oldest entry a, which leaves [b, c, d].
    recent.removeDuplicates();
    while (recent.size() > maxRecentServers)
        recent.removeFirst();
    m_store.beginGroup(generalGroup);
    m_store.setValue(keyRecentServers, recent);
    m_store.endGroup();
    m_store.sync();
    Log::info(this) << QStringLiteral("Save recent servers: %1").arg(recent.join(QLatin1Char(',')));
}

Servers Settings::loadRecentServers(const Servers &all) const
{
    Servers recent;
    const QStringList ids = recentServers();
    // The outer loop over stored ids keeps the stored order. Ids with no matching server are
    // skipped, and a server that appears twice in all is added twice.
    for (const QString &id : ids) {
        for (const Server &server : all) {
            if (server.id == id)
                recent << server;
        }
    }
    return recent;
}

void Settings::saveRecentServers(const Servers &recent)
{
    QStringList ids;
    for (const Server &server : recent)
        ids << server.id;
    saveRecentServers(ids);
}

quint16 Settings::currentPort() const
{
    // An unknown protocol value, which can come from the store, returns 0 and therefore reads as
    // automatic.
    switch (m_networkProtocol) {
    case ProtocolUdp:
        // QVector::value returns 0 for an index out of range; the setters keep the index in range.
        return udpPorts().value(m_udpPortIndex);
    case ProtocolTcp:
        return tcpPorts().value(m_tcpPortIndex);
    case ProtocolStealth:
        return stealthPort;
    case ProtocolWireGuard:
        return wireGuardPort;
    default:
        return 0;
    }
}

QString Settings::currentPortText() const
{
    return isAutoPort() ? QStringLiteral("auto") : QString::number(currentPort());
}

bool Settings::isAutoPort() const
{
    return currentPort() == 0;
}

QVector<quint16> Settings::tcpPortsWithoutAuto() const
{
    QVector<quint16> ports = tcpPorts();
    // Drops the automatic entry, which leaves the nine concrete TCP ports.
    ports.removeAll(0);
    return ports;
}

void Settings::setNetworkInterfaces(const NetworkInterfaces &interfaces)
{
    // Only stored here; setMtuSize is the one reader of this list in this file.
    m_networkInterfaces = interfaces;
}
