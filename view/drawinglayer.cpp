#include "drawinglayer.h"

#include "lineitem.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QStyleOptionGraphicsItem>
#include <QVarLengthArray>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// The most lines stroked in one call.
constexpr size_t LinesPerStroke = 1 << 16;

// The lines in whole pixels of the device; false when one of them lies too far out for that.
bool toDeviceLines(const QTransform& toDevice, const std::vector<QLineF>& lines,
                   std::vector<QLine>& deviceLines) {
    constexpr qreal Far = 1 << 24;
    deviceLines.clear();
    for (const QLineF& line : lines) {
        const QLineF mapped = toDevice.map(line);
        if (std::abs(mapped.x1()) > Far || std::abs(mapped.y1()) > Far ||
            std::abs(mapped.x2()) > Far || std::abs(mapped.y2()) > Far)
            return false;
        deviceLines.push_back(mapped.toLine());
    }
    return true;
}

// The parts of the scene a paint must cover. A view paints the region it exposes, which after a
// diagonal scroll is two strips whose bounding rect is the whole view; each strip, widened by what
// a pen may reach beyond an element's bounds, stands apart. Without such a region, the exposed
// rect.
QVarLengthArray<QRectF, 4> partsToPaint(QPainter& painter, const QRectF& exposedRect) {
    constexpr int PenReach = 3; // device pixels
    QVarLengthArray<QRectF, 4> parts;
    const QPaintEngine* engine = painter.paintEngine();
    const QRegion region = engine ? engine->systemClip() : QRegion();
    bool invertible = false;
    const QTransform toScene = painter.deviceTransform().inverted(&invertible);
    if (!invertible || region.isEmpty() || region.rectCount() > 4) {
        parts.append(exposedRect);
        return parts;
    }
    for (const QRect& rect : region)
        parts.append(
            toScene.mapRect(QRectF(rect.adjusted(-PenReach, -PenReach, PenReach, PenReach))));
    return parts;
}

// The cells of the view that labels fill, in screen pixels from the scene's origin, so that a
// label's cells stay the same while the view scrolls.
class LabelRoom {
public:
    LabelRoom(std::vector<std::uint8_t>& cells, const QRectF& sceneArea, qreal scale)
        : m_cells(cells), m_scale(scale / DrawingLayer::LabelCell) {
        m_left = cell(sceneArea.left());
        m_top = cell(sceneArea.top());
        m_columns = cell(sceneArea.right()) - m_left + 1;
        m_rows = cell(sceneArea.bottom()) - m_top + 1;
        m_cells.assign(size_t(m_columns) * size_t(m_rows), 0);
    }

    // Takes the cells of `bounds` when none of them is taken yet; false when one is.
    bool take(const QRectF& bounds) {
        // Labels that only touch leave each other room.
        const int left = std::max(cell(bounds.left() + Inset) - m_left, 0);
        const int right = std::min(cell(bounds.right() - Inset) - m_left, m_columns - 1);
        const int top = std::max(cell(bounds.top() + Inset) - m_top, 0);
        const int bottom = std::min(cell(bounds.bottom() - Inset) - m_top, m_rows - 1);
        for (int row = top; row <= bottom; ++row)
            for (int column = left; column <= right; ++column)
                if (m_cells[size_t(row) * size_t(m_columns) + size_t(column)])
                    return false;
        for (int row = top; row <= bottom; ++row)
            std::fill_n(m_cells.begin() + qsizetype(size_t(row) * size_t(m_columns) + size_t(left)),
                        std::max(right - left + 1, 0), std::uint8_t(1));
        return true;
    }

private:
    static constexpr qreal Inset = 0.5; // scene pixels
    int cell(qreal sceneCoordinate) const { return int(std::floor(sceneCoordinate * m_scale)); }

    std::vector<std::uint8_t>& m_cells;
    qreal m_scale; // cells per scene pixel
    int m_left = 0;
    int m_top = 0;
    int m_columns = 0;
    int m_rows = 0;
};

} // namespace

DrawingLayer::DrawingLayer(const std::vector<std::unique_ptr<DrawnItem>>& items,
                           const LabelStyle& labels)
    : m_items(items), m_labels(labels) {
    setFlag(ItemUsesExtendedStyleOption);
}

void DrawingLayer::include(const QRectF& sceneRect) {
    if (sceneRect.isEmpty() || m_extent.contains(sceneRect))
        return;
    // A new extent repaints the whole layer in every view; grown with room to spare, an element
    // dragged outwards does not do that at each step.
    QRectF grown = m_extent.isNull() ? sceneRect : m_extent.united(sceneRect);
    const qreal slackX = std::max<qreal>(256, grown.width() / 4);
    const qreal slackY = std::max<qreal>(256, grown.height() / 4);
    const bool fresh = m_extent.isNull();
    if (fresh || sceneRect.left() < m_extent.left())
        grown.setLeft(grown.left() - slackX);
    if (fresh || sceneRect.right() > m_extent.right())
        grown.setRight(grown.right() + slackX);
    if (fresh || sceneRect.top() < m_extent.top())
        grown.setTop(grown.top() - slackY);
    if (fresh || sceneRect.bottom() > m_extent.bottom())
        grown.setBottom(grown.bottom() + slackY);
    prepareGeometryChange();
    m_extent = grown;
}

void DrawingLayer::reset() {
    prepareGeometryChange();
    m_extent = QRectF();
}

DrawingLayer::Entry DrawingLayer::entryOf(const DrawnItem& item) {
    static_assert(sizeof(Entry) <= 48);
    Entry entry;
    entry.bounds = item.sceneBoundingRect();
    entry.item = &item;
    entry.kind = item.kind();
    set(entry, Visible, item.isVisible());
    if (const auto* line = drawn_cast<LineItem>(&item)) {
        entry.colour = line->LineColor().rgba();
        const bool narrow = line->LineWidth() <= std::numeric_limits<qint16>::max();
        entry.width = narrow ? qint16(line->LineWidth()) : 0;
        set(entry, SlopeUp, line->LineSlope() == LineItem::lsUp);
        set(entry, FromItem, !narrow || !line->strokeFollowsBounds());
    }
    return entry;
}

void DrawingLayer::makeCopy() {
    m_copy.clear();
    m_copy.reserve(m_items.size());
    for (const std::unique_ptr<DrawnItem>& item : m_items) {
        item->m_paintSlot = m_copy.size();
        m_copy.push_back(entryOf(*item));
    }
    m_copyValid = true;
}

DrawingLayer::Entry* DrawingLayer::entryFor(const DrawnItem& item) {
    if (!m_copyValid)
        return nullptr;
    const size_t slot = item.m_paintSlot;
    if (slot < m_copy.size() && m_copy[slot].item == &item)
        return &m_copy[slot];
    m_copyValid = false; // an element the copy does not know: made anew
    return nullptr;
}

void DrawingLayer::elementAdded(DrawnItem& item) {
    if (!m_copyValid)
        return;
    item.m_paintSlot = m_copy.size();
    m_copy.push_back(entryOf(item));
}

void DrawingLayer::elementChanged(const DrawnItem& item) {
    if (Entry* entry = entryFor(item))
        *entry = entryOf(item);
}

void DrawingLayer::elementRemoved(const DrawnItem& item) {
    if (Entry* entry = entryFor(item))
        *entry = Entry{}; // passed over until the copy is next made anew
}

void DrawingLayer::paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                         QWidget* widget) {
    if (!m_copyValid)
        makeCopy();
    const qreal scale = option->levelOfDetailFromTransform(painter->worldTransform());
    const QVarLengthArray<QRectF, 4> parts = partsToPaint(*painter, option->exposedRect);
    const auto exposed = [&parts](const QRectF& bounds) {
        return std::any_of(parts.begin(), parts.end(),
                           [&bounds](const QRectF& part) { return bounds.intersects(part); });
    };
    // Circles and labels too small on screen to be seen are passed over.
    const bool points = m_fullDetail || PointItem::legibleAt(scale);
    const bool labels = m_fullDetail || m_labels.legibleAt(scale);
    // So far out that circles go, lines lie a few pixels apart: a pixel thinner each, the
    // network stays readable (and the route, thicker, stands out).
    const int thinner = points ? 0 : 1;

    // Lines in a row with the same width and colour, waiting to be stroked together, and the
    // arrowheads of the one-way ones among them, filled in the same colour over them.
    std::vector<QLineF>& run = m_run;
    run.clear();
    std::vector<QPointF>& heads = m_heads;
    heads.clear();
    int runWidth = 0;
    QRgb runColour = 0;
    // Not smoothed, a line is set on whole pixels anyway; given in whole pixels of the device,
    // the raster engine strokes it by a quicker path (a city's lines in three quarters of the
    // time).
    const QTransform toDevice = painter->worldTransform();
    const bool wholePixels = !painter->testRenderHint(QPainter::Antialiasing) &&
                             painter->paintEngine()->type() == QPaintEngine::Raster &&
                             toDevice.type() <= QTransform::TxScale;
    const auto flush = [&] {
        if (run.empty())
            return;
        const QPen pen =
            LineItem::pen(std::max(runWidth - thinner, 1), QColor::fromRgba(runColour));
        if (wholePixels && toDeviceLines(toDevice, run, m_deviceRun)) {
            painter->save();
            painter->resetTransform();
            painter->setPen(pen);
            painter->drawLines(m_deviceRun.data(), static_cast<int>(m_deviceRun.size()));
            painter->restore();
        } else {
            painter->setPen(pen);
            painter->drawLines(run.data(), static_cast<int>(run.size()));
        }
        run.clear();
        if (heads.empty())
            return;
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor::fromRgba(runColour));
        for (size_t i = 0; i + 2 < heads.size(); i += 3)
            painter->drawPolygon(heads.data() + i, 3);
        painter->setBrush(Qt::NoBrush);
        heads.clear();
    };

    // Zoomed out in a view, labels are weighed for room over the whole view and a margin, not only
    // the part exposed, so that a part repainted shows the same labels as the whole.
    std::optional<LabelRoom> room;
    QRectF weighed;
    if (labels && !m_fullDetail && widget && scale < 1) {
        constexpr int Margin = 64; // screen pixels
        bool invertible = false;
        const QTransform toScene = painter->worldTransform().inverted(&invertible);
        if (invertible) {
            weighed =
                toScene.mapRect(QRectF(widget->rect().adjusted(-Margin, -Margin, Margin, Margin)));
            room.emplace(m_cells, weighed, scale);
        }
    }
    m_labelsPainted = 0;
    m_labelsHeldBack = 0;

    for (Entry& entry : m_copy) {
        if (!has(entry, Visible) || (entry.kind == DrawnItem::Kind::Point && !points))
            continue;
        if (entry.kind == DrawnItem::Kind::Label) {
            if (!labels)
                continue;
            if (!room)
                set(entry, HeldBack, false);
            else if (entry.bounds.intersects(weighed))
                set(entry, HeldBack, !room->take(entry.bounds));
            if (has(entry, HeldBack)) {
                m_labelsHeldBack += exposed(entry.bounds);
                continue;
            }
        }
        if (!exposed(entry.bounds))
            continue;
        if (entry.kind == DrawnItem::Kind::Line) {
            const auto* line = static_cast<const LineItem*>(entry.item);
            const bool fromItem = has(entry, FromItem);
            const int width = fromItem ? line->LineWidth() : entry.width;
            if (width <= 0)
                continue;
            if (!run.empty() && (width != runWidth || entry.colour != runColour))
                flush();
            runWidth = width;
            runColour = entry.colour;
            if (!fromItem)
                run.push_back(LineItem::strokeWithin(
                    entry.bounds, width, has(entry, SlopeUp) ? LineItem::lsUp : LineItem::lsDown));
            else if (line->hasWay())
                line->appendScenePieces(run);
            else
                run.push_back(line->sceneStroke());
            // Only a line long enough on screen bears its arrowhead: zoomed out, a large network's
            // one-way streets cost nothing more than their lines.
            if (fromItem && line->bearsArrowAt(scale)) {
                QPointF middle, heading;
                if (line->sceneArrow(middle, heading)) {
                    const std::array<QPointF, 3> head =
                        LineItem::arrowHead(middle, heading, std::max(width - thinner, 1), scale);
                    heads.insert(heads.end(), head.begin(), head.end());
                }
            }
            // Stroked a part at a time, as they would be at once: the lines of a whole drawing of
            // millions of elements need not be held twice over.
            if (run.size() >= LinesPerStroke)
                flush();
            continue;
        }
        flush();
        entry.item->paint(*painter);
        m_labelsPainted += entry.kind == DrawnItem::Kind::Label;
    }
    flush();
}

bool DrawingLayer::labelHeldBack(const DrawnItem& item) const {
    if (!m_copyValid)
        return false;
    const size_t slot = item.m_paintSlot;
    return slot < m_copy.size() && m_copy[slot].item == &item && has(m_copy[slot], HeldBack);
}
