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

LabelStyle::LabelStyle(const QFont& labelFont) : font(labelFont), metrics(labelFont) {
    for (int c = 32; c < 127; ++c)
        advances[static_cast<size_t>(c)] = metrics.horizontalAdvance(QChar(c));
}

qreal LabelStyle::width(const QString& text) const {
    qreal sum = 0;
    for (const QChar c : text) {
        if (c.unicode() < 32 || c.unicode() >= 127)
            return metrics.horizontalAdvance(text);
        sum += advances[c.unicode()];
    }
    return sum;
}

LabelItem::LabelItem(const QFont& font) : LabelItem(std::make_shared<const LabelStyle>(font)) {}

LabelItem::LabelItem(std::shared_ptr<const LabelStyle> style) : m_style(std::move(style)) {}

void LabelItem::setText(const QString& text) {
    prepareGeometryChange();
    m_text = text;
    m_width = m_style->width(text);
}

void LabelItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) {
    // Text below about four pixels high cannot be read; a city drawn whole would spend most of
    // its paint on it.
    if (option->levelOfDetailFromTransform(painter->worldTransform()) * m_style->metrics.height() <
        4)
        return;
    painter->setFont(m_style->font);
    painter->setPen(QGuiApplication::palette().color(QPalette::WindowText));
    painter->drawText(QPointF(0, m_style->metrics.ascent()), m_text);
}

void LabelItem::setName(const QString& name) {
    m_name = name;
    if (m_text.isEmpty())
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
