#pragma once

#include <QColor>
#include <QGraphicsItem>
#include <QGraphicsSimpleTextItem>
#include <QString>

// Item types of the drawing, for qgraphicsitem_cast.
enum DrawingItemType {
    PointItemType = QGraphicsItem::UserType + 1,
    LineItemType,
    LabelItemType,
};

// A point's circle: 10 x 10 pixels with a one-pixel black outline, placed so that its centre is
// the point's position. Its hint shows anywhere within its bounds.
class PointItem final : public QGraphicsItem {
public:
    enum { Type = PointItemType };
    static constexpr int Size = 10;

    PointItem() = default;

    int type() const override { return Type; }
    QRectF boundingRect() const override { return {0, 0, Size, Size}; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    const QString& hint() const { return m_hint; }
    void setHint(const QString& hint) { m_hint = hint; }
    const QColor& fillColor() const { return m_fill; }
    void setFillColor(const QColor& colour);

private:
    QString m_name;
    QString m_hint;
    QColor m_fill = Qt::white;
};

// A text label that sizes itself to its text. A label whose text is still empty when it is named
// takes its name as its text.
class LabelItem final : public QGraphicsSimpleTextItem {
public:
    enum { Type = LabelItemType };

    explicit LabelItem(const QFont& font);

    int type() const override { return Type; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    const QString& name() const { return m_name; }
    void setName(const QString& name);

private:
    QString m_name;
};

// The name an item of the drawing bears, or empty for any other item.
QString itemName(const QGraphicsItem* item);
// The hover hint of a circle or line; empty for any other item.
QString itemHint(const QGraphicsItem* item);
