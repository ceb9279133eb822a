#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QString>
#include <array>
#include <memory>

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

// The look shared by all labels of a drawing: their font and its measures.
struct LabelStyle {
    explicit LabelStyle(const QFont& labelFont);
    // The width of `text`; a text of printable ASCII is summed from each character's advance,
    // measured once, which a drawing of many thousand codes and numbers needs.
    qreal width(const QString& text) const;

    QFont font;
    QFontMetricsF metrics;
    std::array<qreal, 128> advances{};
};

// A text label that sizes itself to its text. A label whose text is still empty when it is named
// takes its name as its text. Too small on screen to be read, it is not painted.
class LabelItem final : public QGraphicsItem {
public:
    enum { Type = LabelItemType };

    explicit LabelItem(const QFont& font);
    explicit LabelItem(std::shared_ptr<const LabelStyle> style);

    int type() const override { return Type; }
    QRectF boundingRect() const override { return {0, 0, m_width, m_style->metrics.height()}; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    const QFont& font() const { return m_style->font; }

    const QString& name() const { return m_name; }
    void setName(const QString& name);

private:
    std::shared_ptr<const LabelStyle> m_style;
    QString m_text;
    QString m_name;
    qreal m_width = 0;
};

// The name an item of the drawing bears, or empty for any other item.
QString itemName(const QGraphicsItem* item);
// The hover hint of a circle or line; empty for any other item.
QString itemHint(const QGraphicsItem* item);
