#pragma once

#include <QAbstractListModel>
#include <QStringList>

// A fixed three-row sample list for the theme editor's preview.
class SimpleListModel : public QAbstractListModel {
    Q_OBJECT
    // True while the list holds items: the QML list shows itself on true.
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY isEmptyChanged)

public:
    enum Roles { Id = Qt::UserRole, ItemId, ItemData };

    explicit SimpleListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool isEmpty() const { return !m_items.isEmpty(); }

signals:
    void isEmptyChanged(bool empty);

private:
    QStringList m_items;
};
