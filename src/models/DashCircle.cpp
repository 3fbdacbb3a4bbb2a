#include "models/DashCircle.h"

#include <QPainter>
#include <QPen>

DashCircle::DashCircle(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setObjectName(QStringLiteral("DashCircle"));
}

void DashCircle::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(m_color), 1, Qt::DashLine));
    painter->setBrush(Qt::NoBrush);
    // The pen straddles the outline, so one pixel less keeps the right and bottom edges inside the item.
    painter->drawEllipse(0, 0, static_cast<int>(width() - 1), static_cast<int>(height() - 1));
}

void DashCircle::setColor(const QString &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
    emit colorChanged(m_color);
}
