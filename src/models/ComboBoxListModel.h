#pragma once

#include <QAbstractListModel>
#include <QVector>

class Settings;

// The port choices of the settings window's combo box, TCP or UDP.
class ComboBoxListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum ProxyRoles { Id = Qt::UserRole + 1, TextRole, ValueRole };
    Q_ENUM(ProxyRoles)

    // The TCP ports (first entry 0: automatic) when kind is true, else the UDP ports.
    explicit ComboBoxListModel(bool kind, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QVector<quint16> m_ports;
};
