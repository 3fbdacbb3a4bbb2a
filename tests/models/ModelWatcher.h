/*
 * Attaches a QAbstractItemModelTester and three QSignalSpys to one model at construction, so every
 * later change is checked and its rowsInserted, rowsRemoved and dataChanged notifications are
 * recorded; clear() resets the spies between steps of a test.
 */
#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QSignalSpy>

// Checks a model's consistency on every change and records its row notifications.
class ModelWatcher {
public:
    explicit ModelWatcher(QAbstractItemModel *model)
        : m_tester(model)
        , inserted(model, &QAbstractItemModel::rowsInserted)
        , removed(model, &QAbstractItemModel::rowsRemoved)
        , changed(model, &QAbstractItemModel::dataChanged)
    {
    }

    void clear()
    {
        inserted.clear();
        removed.clear();
        changed.clear();
    }

    // "first-last" of each notification, in order.
    static QStringList ranges(const QSignalSpy &spy)
    {
        QStringList result;
        for (const QList<QVariant> &arguments : spy)
            result << QStringLiteral("%1-%2").arg(arguments.at(1).toInt()).arg(arguments.at(2).toInt());
        return result;
    }

private:
    QAbstractItemModelTester m_tester;

public:
    QSignalSpy inserted;
    QSignalSpy removed;
    QSignalSpy changed;
};
