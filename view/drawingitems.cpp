#include "drawingitems.h"

#include "lineitem.h"

#include <QBrush>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPen>

void PointItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(m_fill);
    // The outline's stroke stays inside the 10 x 10 bounds.
    painter->drawEllipse(QRectF(0.5, 0.5, Size - 1, Size - 1));
}

void PointItem::setFillColor(const QColor& colour) {
    m_fill = colour;
    update();
}

LabelItem::LabelItem(const QFont& font) {
    setFont(font);
    setBrush(QGuiApplication::palette().color(QPalette::WindowText));
}

void LabelItem::setName(const QString& name) {
    m_name = name;
    if (text().isEmpty())
        setText(name);
}

QString itemName(const QGraphicsItem* item) {
    if (const auto* point = qgraphicsitem_cast<const PointItem*>(item))
        return point->name();
    if (const auto* line = qgraphicsitem_cast<const LineItem*>(item))
        return line->name();
    if (const auto* label = qgraphicsitem_cast<const LabelItem*>(item))
        return label->name();
    return {};
}

QString itemHint(const QGraphicsItem* item) {
    if (const auto* point = qgraphicsitem_cast<const PointItem*>(item))
        return point->hint();
    if (const auto* line = qgraphicsitem_cast<const LineItem*>(item))
        return line->hint();
    return {};
}
