/*
 * Paints a one-pixel dashed ellipse filling the item in the colour held as text; setColor repaints
 * and emits colorChanged only when the text changes.
 */
#pragma once

#include <QQuickPaintedItem>

// The dashed ring drawn behind the connect button.
class DashCircle : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QString color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit DashCircle(QQuickItem *parent = nullptr);

    void paint(QPainter *painter) override;

    QString color() const { return m_color; }
    void setColor(const QString &color);

signals:
    void colorChanged(const QString &color);

private:
    QString m_color = QStringLiteral("#193151");
};
