#pragma once

#include "drawingitems.h"

#include <QGraphicsItem>
#include <QLineF>
#include <QRgb>
#include <memory>
#include <vector>

// The one scene item that paints a drawing's elements, in the order they were made, within the
// part of the scene a view exposes. Runs of lines with the same pen are stroked in one call.
//
// A paint reads a compact copy of what it needs of each element (bounds, and a line's stroke and
// pen), kept in the elements' order: scanning 165,000 elements scattered over the heap would cost
// more than painting them.
class DrawingLayer final : public QGraphicsItem {
public:
    DrawingLayer(const std::vector<std::unique_ptr<DrawnItem>>& items, const LabelStyle& labels);

    QRectF boundingRect() const override { return m_extent; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Where elements lie; it only grows, until reset.
    void include(const QRectF& sceneRect);
    void reset();

    // The elements were made or taken away all at once: the copy is made anew at the next paint.
    void elementsReplaced() { m_copyValid = false; }
    // One element was added after the others, changed its place or look, or is about to go.
    void elementAdded(DrawnItem& item);
    void elementChanged(const DrawnItem& item);
    void elementRemoved(const DrawnItem& item);

    // Paints every element whatever its size on screen, as a picture of the drawing needs.
    void setFullDetail(bool full) { m_fullDetail = full; }

    // Zoomed out, a label that would overlap one painted before it in a view is left out (the
    // labels in the view and a margin around it are weighed, in the order they were made); at
    // 100 % and closer every label is painted.
    static constexpr int LabelCell = 6; // the side, in screen pixels, of the cells labels fill
    // Whether the label was left out for want of room at the last paint that weighed it.
    bool labelHeldBack(const DrawnItem& item) const;
    // The labels the last paint painted, and those it left out for want of room.
    int labelsPainted() const { return m_labelsPainted; }
    int labelsHeldBack() const { return m_labelsHeldBack; }

private:
    // 48 bytes an element: a city's copy is read at every paint, and a drawing of millions of
    // elements keeps one.
    struct Entry {
        QRectF bounds;
        const DrawnItem* item = nullptr; // null once the element is gone
        QRgb colour = 0;                 // a line's
        qint16 width = 0;                // a line's, when it fits here
        DrawnItem::Kind kind = DrawnItem::Kind::Point;
        std::uint8_t flags = 0;
    };
    enum Flag : std::uint8_t {
        Visible = 1,
        HeldBack = 2, // a label without room at the last paint
        SlopeUp = 4,  // a line from its bounds' bottom-left to their top-right corner
        // A line whose stroke or width the entry cannot tell (it follows a way, has an
        // ArrowLength, bears an arrowhead or is very wide): read from the element.
        FromItem = 8,
    };
    static bool has(const Entry& entry, Flag flag) { return entry.flags & flag; }
    static void set(Entry& entry, Flag flag, bool on) {
        entry.flags = on ? entry.flags | flag : entry.flags & ~flag;
    }
    // The copy's entry of `item`, or null when the copy does not hold it.
    Entry* entryFor(const DrawnItem& item);
    static Entry entryOf(const DrawnItem& item);
    void makeCopy();

    const std::vector<std::unique_ptr<DrawnItem>>& m_items;
    const LabelStyle& m_labels;
    std::vector<Entry> m_copy;
    // Lines waiting to be stroked together; kept from paint to paint, as a city's lines need a
    // few megabytes that are better not asked of the system anew each time.
    std::vector<QLineF> m_run;
    std::vector<QLine> m_deviceRun;
    std::vector<QPointF> m_heads; // three corners an arrowhead
    bool m_copyValid = false;
    QRectF m_extent;
    bool m_fullDetail = false;
    // Which cells of the view labels fill, row by row; kept from paint to paint.
    std::vector<std::uint8_t> m_cells;
    int m_labelsPainted = 0;
    int m_labelsHeldBack = 0;
};
