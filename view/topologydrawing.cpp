#include "topologydrawing.h"

#include "balloonhints.h"
#include "coderules.h"
#include "drawinglayer.h"
#include "drawnrows.h"
#include "edgebends.h"
#include "lineitem.h"
#include "storeerror.h"

#include <QGraphicsScene>
#include <QGraphicsSceneHelpEvent>
#include <QStyleOptionGraphicsItem>
#include <QToolTip>
#include <algorithm>
#include <chrono>
#include <climits>
#include <future>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Shows the hint of the item under the pointer as a balloon; the text is made only now.
class TopologyScene final : public QGraphicsScene {
public:
    TopologyScene(const TopologyDrawing& drawing, QObject* parent)
        : QGraphicsScene(parent), m_drawing(drawing) {}

protected:
    void helpEvent(QGraphicsSceneHelpEvent* event) override {
        const QString hint = m_drawing.hintAt(event->scenePos());
        if (hint.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
            return;
        }
        QToolTip::showText(event->screenPos(), balloonText(hint), event->widget());
        event->accept();
    }

private:
    const TopologyDrawing& m_drawing;
};

// A coordinate moved by `delta`, kept within the integer range.
int shifted(int value, qint64 delta) {
    return static_cast<int>(std::clamp<qint64>(value + delta, INT_MIN, INT_MAX));
}

// The way of an edge from `first` through `bends` to `second`.
std::vector<QPoint> wayOf(QPoint first, const std::vector<QPoint>& bends, QPoint second) {
    std::vector<QPoint> way;
    way.reserve(bends.size() + 2);
    way.push_back(first);
    way.insert(way.end(), bends.begin(), bends.end());
    way.push_back(second);
    return way;
}

bool startsWith(const QString& name, QLatin1Char prefix) {
    return !name.isEmpty() && name.at(0).toUpper() == prefix;
}

// The name of the label of the element named `name`: "M" and the name, in a text no longer than
// it needs (one made by appending keeps room to grow, a million times over in a large drawing).
QString labelName(const QString& name) {
    QString label(name.size() + 1, Qt::Uninitialized);
    label[0] = QLatin1Char('M');
    std::copy(name.begin(), name.end(), label.begin() + 1);
    return label;
}

// Gives the pages of memory that the program has freed back to the system. A clear before a
// drawing comes after work that may have freed hundreds of megabytes in pieces (an import's graph,
// a large drawing's elements) that the allocator would otherwise keep beside what the drawing
// makes anew.
void releaseFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// The area an element's paint may touch: its bounds and a pixel around them for the pen.
QRectF paintArea(const QRectF& bounds) {
    return bounds.adjusted(-1, -1, 1, 1);
}

} // namespace

TopologyDrawing::TopologyDrawing(const QFont& labelFont, QObject* parent)
    : QObject(parent), m_scene(new TopologyScene(*this, this)), m_labelStyle(labelFont),
      m_shape1(std::make_unique<PointItem>()), m_rzLine1(std::make_unique<LineItem>()) {
    setObjectName(QStringLiteral("TopologyDrawing"));
    // The scene holds the layer and a view's few marks; the elements have an index of their own.
    m_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    auto layer = std::make_unique<DrawingLayer>(m_items, m_labelStyle);
    m_layer = layer.get();
    m_scene->addItem(layer.release());
    m_shape1->setName(QStringLiteral("Shape1"));
    m_shape1->setVisible(false);
    m_reserved.add(m_shape1->name(), m_shape1.get());
    m_rzLine1->setName(QStringLiteral("RzLine1"));
    m_rzLine1->setVisible(false);
    m_reserved.add(m_rzLine1->name(), m_rzLine1.get());
    fitSceneRect();
}

TopologyDrawing::~TopologyDrawing() {
    // The layer reads the elements, which go before the scene does; it goes first.
    delete m_layer;
}

void TopologyDrawing::reserveNames(const QStringList& names) {
    for (const QString& name : names)
        if (NameRegistry::isIdentifier(name) && !m_reserved.contains(name) &&
            !m_names.contains(name))
            m_reserved.add(name, nullptr);
}

void TopologyDrawing::clear() {
    // Labels "M...", circles and lines "P...", and anything a failed drawing left under another
    // name: every element the drawing made goes with its name; the window's own names stay.
    m_bulk = true;
    m_names.clear();
    m_items.clear();
    m_linesByPoint.clear();
    m_lineIndexValid = false;
    m_right = 0;
    m_bottom = 0;
    m_layer->update();
    m_layer->reset();
    endBulkChange(true);
    fitSceneRect();
    releaseFreedMemory();
}

bool TopologyDrawing::draw(Database& db, ProjectId dprid, LengthMode mode,
                           const DrawingProgress& progress) {
    // The scroll range and the repaint follow whatever was drawn, also when a row ends the
    // drawing early; the layer shows the elements again.
    struct EndOnExit {
        TopologyDrawing* drawing;
        ~EndOnExit() {
            drawing->m_drawing = false;
            drawing->m_layer->setVisible(true);
            drawing->endBulkChange(false); // the index is complete, or empty and invalid
            drawing->fitSceneRect();
        }
    } end{this};
    m_lineIndexValid = false;
    m_placeIndexValid = false;
    m_placeIndex.clear();
    m_bulk = true;
    m_drawing = true;
    // While the progress lets the window paint, the elements made so far are not shown.
    m_layer->setVisible(false);
    bool complete = false;
    {
        PointPlaces places;
        complete =
            drawPoints(db, dprid, progress, places) && drawEdges(db, dprid, mode, progress, places);
    }
    releaseReadPages(db);
    complete = complete && fileElements(progress);
    if (!complete)
        clear();
    return complete;
}

void TopologyDrawing::endBulkChange(bool placesChanged) {
    m_bulk = false;
    if (placesChanged) {
        m_placeIndexValid = false;
        m_placeIndex.clear();
    }
    m_layer->elementsReplaced();
    m_layer->include(QRectF(0, 0, m_right, m_bottom));
    m_layer->update();
}

namespace {

// How many rows are drawn between two reports to the progress.
constexpr qint64 RowsPerReport = 256;

// Tells `progress` how far `stage` has come, when it is time to; false when it asks to stop.
bool report(const DrawingProgress& progress, DrawingStage stage, qint64 done, qint64 total) {
    if (!progress || (done % RowsPerReport != 0 && done != total))
        return true;
    return progress(stage, done, total);
}

} // namespace

bool TopologyDrawing::drawPoints(Database& db, ProjectId project, const DrawingProgress& progress,
                                 PointPlaces& places) {
    DrawnPointRows rows(db, project);
    const qint64 total = rows.count();
    if (!report(progress, DrawingStage::Points, 0, total))
        return false;
    places.reserve(size_t(total));
    m_names.reserve(m_names.size() + 2 * total); // a circle and a label each
    m_items.reserve(m_items.size() + size_t(2 * total));
    DrawnPoint row;
    qint64 done = 0;
    while (rows.next(row)) {
        auto circle = std::make_unique<PointItem>();
        circle->setHint(row.name);
        places.try_emplace(row.code, row.x, row.y); // a code drawn twice ends the drawing below
        const int left = shifted(row.x, -PointItem::Size / 2);
        const int top = shifted(row.y, -PointItem::Size / 2);
        circle->setPos(left, top);
        circle->setName(row.code);
        if (row.isBegin)
            circle->setFillColor(QColor(255, 0, 0));
        if (row.isEnd)
            circle->setFillColor(QColor(0, 0, 255));
        const QString name = circle->name();
        const QString hint = circle->hint();
        addItem(std::move(circle), name);
        growTo(QRectF(left, top, PointItem::Size, PointItem::Size));
        addLabel(hint, labelName(name), shifted(left, PointItem::Size), top);
        if (!report(progress, DrawingStage::Points, ++done, std::max(total, done)))
            return false;
    }
    return true;
}

bool TopologyDrawing::drawEdges(Database& db, ProjectId project, LengthMode mode,
                                const DrawingProgress& progress, const PointPlaces& places) {
    // Each end's coordinates are those of the project's point with that code, or 0 when there is
    // none: what a look-up per end in the store gives, taken from the points just drawn (four
    // look-ups per edge in the statement took most of a city's refresh).
    DrawnEdgeRows rows(db, project, mode);
    const qint64 total = rows.count();
    if (!report(progress, DrawingStage::Edges, 0, total))
        return false;
    m_names.reserve(m_names.size() + 2 * total); // a line and a label each
    m_items.reserve(m_items.size() + size_t(2 * total));
    const auto placeOf = [&](const QString& code) {
        const auto found = places.find(code);
        return found == places.end() ? QPoint() : found->second;
    };
    // Edges of the same length share one text for their hints and labels: the lengths of a grid
    // or a road network come again and again, and a text apiece costs a large project dearly.
    QHash<QString, QString> lengths;
    constexpr qsizetype LengthsKept = 1 << 16;
    DrawnEdge row;
    qint64 done = 0;
    while (rows.next(row)) {
        if (const auto kept = lengths.constFind(row.length); kept != lengths.constEnd())
            row.length = *kept;
        else if (lengths.size() < LengthsKept)
            lengths.insert(row.length, row.length);
        const QPoint p1 = placeOf(row.pcode1);
        const QPoint p2 = placeOf(row.pcode2);
        const int x1 = p1.x();
        const int y1 = p1.y();
        const int x2 = p2.x();
        const int y2 = p2.y();
        auto line = std::make_unique<LineItem>();
        line->setLineWidth(2);
        line->setArrowLength(0);
        line->setLineSlope(LineItem::slopeBetween(x1, y1, x2, y2));
        line->setHint(row.length);
        line->setName(row.ecode);
        QRect bounds = LineItem::boundsBetween(x1, y1, x2, y2);
        line->setBounds(bounds);
        QPoint labelAt(shifted(bounds.left(), bounds.width() / 2),
                       shifted(bounds.top(), bounds.height() / 2));
        if (!row.bends.isEmpty()) {
            line->setWay(wayOf(p1, bendsFromText(row.bends), p2));
            bounds = line->bounds();
            labelAt = line->sceneMiddle().toPoint();
        }
        line->setFirstEnd(x1, y1, x2, y2);
        line->setDirection(
            {row.oneway, LineItem::endsSwappedIn(row.ecode, row.pcode1, row.pcode2)});
        const QString name = line->name();
        const QString hint = line->hint();
        addItem(std::move(line), name);
        growTo(QRectF(bounds));
        addLabel(hint, labelName(name), labelAt.x(), labelAt.y());
        if (!report(progress, DrawingStage::Edges, ++done, std::max(total, done)))
            return false;
    }
    return true;
}

bool TopologyDrawing::fileElements(const DrawingProgress& progress) {
    const qint64 total = qint64(m_items.size());
    if (progress && !progress(DrawingStage::Index, 0, total))
        return false;
    // Filed on a thread of its own, so that the progress goes on letting the window paint (a
    // million points' elements take seconds); nothing changes the elements meanwhile, as the
    // layer is hidden and nothing is found by place until the drawing ends.
    auto filing = std::async(std::launch::async, [this] { m_placeIndex.rebuild(m_items); });
    bool wanted = true;
    while (filing.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        if (wanted && progress)
            wanted = progress(DrawingStage::Index, 0, total);
    filing.get(); // an error of the filing ends the drawing here
    if (!wanted)
        return false;
    m_placeIndexValid = true;
    return !progress || progress(DrawingStage::Index, total, total);
}

void TopologyDrawing::addItem(std::unique_ptr<DrawnItem> item, const QString& name) {
    // An invalid or taken name ends here, and the item is dropped.
    m_names.add(name, item.get(), &m_reserved);
    item->m_owner = this;
    item->m_order = m_nextOrder++;
    DrawnItem* added = m_items.emplace_back(std::move(item)).get();
    if (m_bulk)
        return;
    const QRectF& bounds = added->sceneBoundingRect();
    if (m_placeIndexValid)
        m_placeIndex.insert(added, bounds);
    m_layer->elementAdded(*added);
    m_layer->include(paintArea(bounds));
    m_layer->update(paintArea(bounds));
}

void TopologyDrawing::addLabel(const QString& text, const QString& name, int left, int top) {
    auto label = std::make_unique<LabelItem>(m_labelStyle);
    label->setText(text);
    label->setName(name);
    label->setPos(left, top);
    const QRectF extent = label->sceneBoundingRect();
    addItem(std::move(label), name);
    growTo(extent);
}

void TopologyDrawing::itemChanged(DrawnItem& item, const QRectF& oldBounds) {
    if (m_bulk)
        return;
    const QRectF& bounds = item.sceneBoundingRect();
    m_layer->elementChanged(item);
    m_layer->include(paintArea(bounds));
    m_layer->update(paintArea(oldBounds));
    if (bounds != oldBounds) {
        m_layer->update(paintArea(bounds));
        if (m_placeIndexValid) {
            m_placeIndex.remove(&item, oldBounds);
            m_placeIndex.insert(&item, bounds);
        }
    }
}

void TopologyDrawing::growTo(const QRectF& rect) {
    m_right = std::max(m_right, rect.right());
    m_bottom = std::max(m_bottom, rect.bottom());
}

void TopologyDrawing::fitSceneRect() {
    m_scene->setSceneRect(0, 0, std::max<qreal>(m_right, 0), std::max<qreal>(m_bottom, 0));
}

void TopologyDrawing::setLabelsVisible(bool visible) {
    m_bulk = true;
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
        if (auto* label = drawn_cast<LabelItem>(it->get()))
            if (startsWith(label->name(), QLatin1Char('M')))
                label->setVisible(visible);
    endBulkChange(false); // the index files hidden labels too
}

void TopologyDrawing::setFullDetail(bool full) {
    m_layer->setFullDetail(full);
    m_layer->update();
}

DrawnItem* TopologyDrawing::findItem(const QString& name) const {
    if (DrawnItem* item = m_names.find(name))
        return item;
    return m_reserved.find(name); // a hidden helper, or null
}

LineItem* TopologyDrawing::findLine(const QString& name) const {
    return drawn_cast<LineItem>(findItem(name));
}

std::vector<DrawnItem*> TopologyDrawing::itemsAt(const QRectF& sceneRect) const {
    if (m_drawing)
        return {};
    if (!m_placeIndexValid) {
        m_placeIndex.rebuild(m_items);
        m_placeIndexValid = true;
    }
    // An empty rect, whatever its size says, stands for its corner.
    const QRectF probe =
        sceneRect.isEmpty() ? QRectF(sceneRect.topLeft(), QSizeF(0, 0)) : sceneRect;
    std::vector<DrawnItem*> found = m_placeIndex.near(probe);
    std::erase_if(
        found, [&](const DrawnItem* item) { return !item->isVisible() || !item->hits(sceneRect); });
    std::sort(found.begin(), found.end(),
              [](const DrawnItem* a, const DrawnItem* b) { return a->order() > b->order(); });
    return found;
}

QString TopologyDrawing::hintAt(const QPointF& scenePos) const {
    return hintNear(QRectF(scenePos, QSizeF(0, 0)));
}

void TopologyDrawing::removeItem(const QString& name) {
    DrawnItem* item = m_names.find(name);
    if (!item)
        return;
    const auto at =
        std::find_if(m_items.begin(), m_items.end(),
                     [&](const std::unique_ptr<DrawnItem>& owned) { return owned.get() == item; });
    if (at == m_items.end())
        return;
    m_layer->update(paintArea(item->sceneBoundingRect()));
    m_layer->elementRemoved(*item);
    if (m_placeIndexValid)
        m_placeIndex.remove(item, item->sceneBoundingRect());
    m_names.remove(name);
    m_items.erase(at);
}

void TopologyDrawing::placeLabel(const QString& name, const QString& text, int left, int top,
                                 bool visible) {
    auto* label = drawn_cast<LabelItem>(m_names.find(name));
    if (!label) {
        // Made hidden when labels are off, so that it never shows.
        auto made = std::make_unique<LabelItem>(m_labelStyle);
        made->setText(text);
        made->setName(name);
        made->setPos(left, top);
        made->setVisible(visible);
        label = made.get();
        addItem(std::move(made), name);
    } else {
        label->setText(text.isEmpty() ? name : text);
        label->setPos(left, top);
    }
    growTo(label->sceneBoundingRect());
}

void TopologyDrawing::setPoint(const QString& code, const QString& name, int x, int y, bool isBegin,
                               bool isEnd, bool labelVisible) {
    const int left = shifted(x, -PointItem::Size / 2);
    const int top = shifted(y, -PointItem::Size / 2);
    auto* circle = drawn_cast<PointItem>(m_names.find(code));
    if (!circle) {
        auto made = std::make_unique<PointItem>();
        made->setName(code);
        made->setPos(left, top);
        circle = made.get();
        addItem(std::move(made), code);
    }
    circle->setHint(name);
    circle->setPos(left, top);
    QColor fill = Qt::white;
    if (isBegin)
        fill = QColor(255, 0, 0);
    if (isEnd)
        fill = QColor(0, 0, 255);
    circle->setFillColor(fill);
    growTo(QRectF(left, top, PointItem::Size, PointItem::Size));
    placeLabel(labelName(code), name, shifted(left, PointItem::Size), top, labelVisible);
    fitSceneRect();
}

bool TopologyDrawing::placePoint(const QString& code, int x, int y) {
    auto* circle = drawn_cast<PointItem>(m_names.find(code));
    if (!circle)
        return false;
    const int left = shifted(x, -PointItem::Size / 2);
    const int top = shifted(y, -PointItem::Size / 2);
    circle->setPos(left, top);
    growTo(QRectF(left, top, PointItem::Size, PointItem::Size));
    if (DrawnItem* label = m_names.find(QLatin1Char('M') + code)) {
        label->setPos(shifted(left, PointItem::Size), top);
        growTo(label->sceneBoundingRect());
    }
    fitSceneRect();
    return true;
}

void TopologyDrawing::removePoint(const QString& code) {
    removeItem(QLatin1Char('M') + code);
    removeItem(code);
}

void TopologyDrawing::setEdge(const QString& ecode, int x1, int y1, int x2, int y2,
                              const QString& hint, bool labelVisible,
                              std::optional<std::vector<QPoint>> bends,
                              std::optional<LineItem::Direction> direction) {
    QRect bounds = LineItem::boundsBetween(x1, y1, x2, y2);
    auto* line = findLine(ecode);
    if (!bends && line && line->hasWay()) {
        // The ends follow their points; the bends in between stay where they are.
        const std::vector<QPointF> way = line->scenePolyline();
        bends.emplace();
        for (size_t i = 1; i + 1 < way.size(); ++i)
            bends->push_back(way[i].toPoint());
    }
    if (!line) {
        auto made = std::make_unique<LineItem>();
        made->setLineWidth(2);
        made->setArrowLength(0);
        made->setName(ecode);
        made->setBounds(bounds);
        line = made.get();
        addItem(std::move(made), ecode);
        if (m_lineIndexValid)
            for (const QString& end : pointCodesOf(ecode))
                m_linesByPoint[end.toUpper()] << line;
    }
    line->setLineSlope(LineItem::slopeBetween(x1, y1, x2, y2));
    line->setHint(hint);
    QPoint labelAt(shifted(bounds.left(), bounds.width() / 2),
                   shifted(bounds.top(), bounds.height() / 2));
    if (bends && !bends->empty()) {
        line->setWay(wayOf(QPoint(x1, y1), *bends, QPoint(x2, y2)));
        bounds = line->bounds();
        labelAt = line->sceneMiddle().toPoint();
    } else {
        line->setBounds(bounds);
    }
    if (direction)
        line->setDirection(*direction);
    line->setFirstEnd(x1, y1, x2, y2);
    growTo(QRectF(bounds));
    placeLabel(labelName(ecode), hint, labelAt.x(), labelAt.y(), labelVisible);
    fitSceneRect();
}

void TopologyDrawing::removeEdge(const QString& ecode) {
    if (LineItem* line = findLine(ecode); line && m_lineIndexValid)
        for (const QString& end : pointCodesOf(ecode))
            m_linesByPoint[end.toUpper()].removeAll(line);
    removeItem(QLatin1Char('M') + ecode);
    if (findLine(ecode))
        removeItem(ecode);
}

std::optional<QPoint> TopologyDrawing::pointPosition(const QString& code) const {
    const auto* circle = drawn_cast<PointItem>(m_names.find(code));
    if (!circle)
        return std::nullopt;
    return circle->pos().toPoint() + QPoint(PointItem::Size / 2, PointItem::Size / 2);
}

void TopologyDrawing::buildLineIndex() {
    m_linesByPoint.clear();
    for (const std::unique_ptr<DrawnItem>& item : m_items)
        if (auto* line = drawn_cast<LineItem>(item.get()))
            for (const QString& end : pointCodesOf(line->name()))
                m_linesByPoint[end.toUpper()] << line;
    m_lineIndexValid = true;
}

QList<LineItem*> TopologyDrawing::linesAt(const QString& code) {
    if (!m_lineIndexValid)
        buildLineIndex();
    return m_linesByPoint.value(code.toUpper());
}

QRectF TopologyDrawing::drawnBounds() const {
    QRectF bounds;
    for (const std::unique_ptr<DrawnItem>& item : m_items)
        if (item->isVisible())
            bounds |= paintArea(item->sceneBoundingRect());
    return bounds;
}

void TopologyDrawing::paintElements(QPainter& painter, const QRectF& source) const {
    QStyleOptionGraphicsItem option;
    option.exposedRect = source;
    m_layer->paint(&painter, &option, nullptr);
}

QString TopologyDrawing::hintNear(const QRectF& sceneRect) const {
    // A label the view left out for want of room hides nothing under it.
    for (const DrawnItem* item : itemsAt(sceneRect))
        if (item->kind() != DrawnItem::Kind::Label || !m_layer->labelHeldBack(*item))
            return itemHint(item);
    return {};
}
