/*
 * Lists the port numbers Settings gives for TCP or UDP, chosen once in the constructor, and serves
 * each one to QML as a row index, a display text and a numeric value.
 */
#include "models/ComboBoxListModel.h"

#include "common/Settings.h"

#include <QCoreApplication>

ComboBoxListModel::ComboBoxListModel(bool kind, QObject *parent)
    : QAbstractListModel(parent)
    , m_ports(kind ? Settings::tcpPorts() : Settings::udpPorts())
{
    setObjectName(QStringLiteral("ComboBoxListModel"));
}

int ComboBoxListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_ports.size();
}

QVariant ComboBoxListModel::data(const QModelIndex &index, int role) const
{
    const QString undefined = QStringLiteral("Undefined");
    // Invalid indexes and rows past the end get the text "Undefined" rather than an empty value.
    if (!index.isValid() || index.row() >= rowCount())
        return undefined;
    const quint16 port = m_ports.at(index.row());
    switch (role) {
    case Id:
        return index.row();
    case TextRole:
        // Port 0 shows the translated "Auto"; any other port shows its number, so 443 gives "443".
        return port == 0 ? QCoreApplication::translate("Settings", "Auto") : QString::number(port);
    case ValueRole:
        return port;
    default:
        // Views ask for Qt's own roles and expect an empty value of the right type, not a text.
        return role < Qt::UserRole ? QVariant() : undefined;
    }
}

QHash<int, QByteArray> ComboBoxListModel::roleNames() const
{
    return { { Id, "id" }, { TextRole, "text" }, { ValueRole, "value" } };
}
