/*
 * Serves three fixed strings, "Item 1" to "Item 3", built in the constructor; the Id and ItemId
 * roles both give the row number and ItemData gives the text.
 */
#include "models/SimpleListModel.h"

SimpleListModel::SimpleListModel(QObject *parent)
    : QAbstractListModel(parent)
{
    setObjectName(QStringLiteral("SimpleListModel"));
    for (int i = 1; i <= 3; ++i)
        m_items << QStringLiteral("Item %1").arg(i);
}

int SimpleListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_items.size();
}

QVariant SimpleListModel::data(const QModelIndex &index, int role) const
{
    // Invalid indexes and rows past the end give an empty value.
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    switch (role) {
    case Id:
    case ItemId:
        return index.row();
    case ItemData:
        return m_items.at(index.row());
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> SimpleListModel::roleNames() const
{
    return { { Id, "Id" }, { ItemId, "ItemId" }, { ItemData, "ItemData" } };
}
