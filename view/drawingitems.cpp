#include "drawingitems.h"

#include "lineitem.h"

#include <QBrush>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QStyleOptionGraphicsItem>

void PointItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    QPen outline(Qt::black, 1);
    outline.setCosmetic(true);
    painter->setPen(outline);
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

void LabelItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) {
    // Zoomed out so far that the text would be a few pixels high, it is no longer legible and is
    // left out; it shows again when zoomed in.
    if (QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform()) < 0.25)
        return;
    QGraphicsSimpleTextItem::paint(painter, option, widget);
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
