#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

class DrawnItem;
class QPainter;

// Told by the elements of a drawing after each change of where or how they are drawn.
class DrawnItemOwner {
public:
    // `oldBounds` are the scene bounds the element had before the change.
    virtual void itemChanged(DrawnItem& item, const QRectF& oldBounds) = 0;

protected:
    ~DrawnItemOwner() = default;
};

// One named element of the drawing: a point's circle, an edge's line or a label. Elements are
// light objects of their own, not scene items: the drawing paints them all through one layer and
// finds them by place through its own index, which a city of 165,000 elements needs.
//
// Its position is where its own coordinates start in the scene: a circle's or a label's top-left
// corner, a line's bounds' top-left corner. A later element is painted over an earlier one.
class DrawnItem {
public:
    enum class Kind : std::uint8_t { Point, Line, Label };

    DrawnItem(const DrawnItem&) = delete;
    DrawnItem& operator=(const DrawnItem&) = delete;
    virtual ~DrawnItem() = default;

    Kind kind() const { return m_kind; }

    const QString& name() const { return m_name; }
    virtual void setName(const QString& name) { m_name = name; }

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);

    QPointF pos() const { return m_pos; }
    void setPos(const QPointF& pos);
    void setPos(qreal x, qreal y) { setPos(QPointF(x, y)); }

    // The bounds in the element's own coordinates, and in the scene's.
    virtual QRectF boundingRect() const = 0;
    const QRectF& sceneBoundingRect() const { return m_sceneBounds; }

    // Whether the element's shape reaches into `sceneRect`, or holds its corner when it is empty.
    virtual bool hits(const QRectF& sceneRect) const;
    // Paints the element at its place.
    virtual void paint(QPainter& painter) const = 0;

    // The order in which the drawing made its elements.
    std::uint64_t order() const { return m_order; }

protected:
    explicit DrawnItem(Kind kind) : m_kind(kind) {}

    // Sets the position without telling the owner; a change that moves and reshapes an element
    // tells it once, through changed().
    void assignPos(const QPointF& pos) { m_pos = pos; }
    // Follows every change of the element's look or geometry, so that its owner repaints it and
    // files it anew.
    void changed() {
        const QRectF oldBounds = m_sceneBounds;
        m_sceneBounds = boundingRect().translated(m_pos);
        if (m_owner)
            m_owner->itemChanged(*this, oldBounds);
    }

private:
    // The drawing that owns the element, and the layer that paints it.
    friend class TopologyDrawing;
    friend class DrawingLayer;

    DrawnItemOwner* m_owner = nullptr;
    std::uint64_t m_order = 0;
    size_t m_paintSlot = 0; // where the layer keeps its copy of the element
    QString m_name;
    QPointF m_pos;
    QRectF m_sceneBounds; // kept by changed(), read by every paint for every element
    Kind m_kind;
    bool m_visible = true;
};

// The element as type T, or null when it is another kind of element.
template <typename T> T* drawn_cast(DrawnItem* item) {
    return item && item->kind() == T::StaticKind ? static_cast<T*>(item) : nullptr;
}
template <typename T> const T* drawn_cast(const DrawnItem* item) {
    return item && item->kind() == T::StaticKind ? static_cast<const T*>(item) : nullptr;
}

// A point's circle: 10 x 10 pixels with a one-pixel black outline, placed so that its centre is
// the point's position. Its hint shows anywhere within its bounds.
class PointItem final : public DrawnItem {
public:
    static constexpr Kind StaticKind = Kind::Point;
    static constexpr int Size = 10;

    PointItem() : DrawnItem(StaticKind) { changed(); }

    QRectF boundingRect() const override { return {0, 0, Size, Size}; }
    void paint(QPainter& painter) const override;
    // Below three pixels on screen a circle shows nothing worth its paint.
    static bool legibleAt(qreal scale) { return Size * scale >= 3; }

    const QString& hint() const { return m_hint; }
    void setHint(const QString& hint) { m_hint = hint; }
    const QColor& fillColor() const { return m_fill; }
    void setFillColor(const QColor& colour);

private:
    QString m_hint;
    QColor m_fill = Qt::white;
};

// The look shared by all labels of a drawing: their font and its measures.
struct LabelStyle {
    explicit LabelStyle(const QFont& labelFont);
    // The width of `text`; a text of printable ASCII is summed from each character's advance,
    // measured once, which a drawing of many thousand codes and numbers needs.
    qreal width(const QString& text) const;
    // Text below four pixels high cannot be read; a city drawn whole would spend most of its paint
    // on it.
    bool legibleAt(qreal scale) const { return height * scale >= 4; }

    // Whether `text` is printable ASCII with a glyph of the label font for each character.
    bool hasGlyphs(const QString& text) const;

    QFont font;
    QFontMetricsF metrics;
    // The font's glyphs of printable ASCII, laid out from `advances` without shaping the text
    // each time (a paint of a few thousand codes and numbers spent most of its time there).
    QRawFont rawFont;
    std::array<quint32, 128> glyphs{};
    // The line's height and ascent, asked of the font once: a paint asks for them per label.
    qreal height;
    qreal ascent;
    std::array<qreal, 128> advances{};
};

// A text label that sizes itself to its text. A label whose text is still empty when it is named
// takes its name as its text. It has no hint. The style must outlive the label.
class LabelItem final : public DrawnItem {
public:
    static constexpr Kind StaticKind = Kind::Label;

    explicit LabelItem(const LabelStyle& style) : DrawnItem(StaticKind), m_style(&style) {
        changed();
    }

    QRectF boundingRect() const override { return {0, 0, m_width, m_style->height}; }
    void paint(QPainter& painter) const override;

    const QString& text() const { return m_text; }
    void setText(const QString& text);

    void setName(const QString& name) override;

private:
    const LabelStyle* m_style;
    QString m_text;
    qreal m_width = 0;
};

// The hover hint of a circle or line; empty for a label.
QString itemHint(const DrawnItem* item);
