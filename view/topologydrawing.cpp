#include "topologydrawing.h"

#include "balloonhints.h"
#include "dataset.h"
#include "drawingitems.h"
#include "lineitem.h"
#include "storeerror.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneHelpEvent>
#include <QToolTip>
#include <algorithm>
#include <climits>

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

bool startsWith(const QString& name, QLatin1Char prefix) {
    return !name.isEmpty() && name.at(0).toUpper() == prefix;
}

} // namespace

TopologyDrawing::TopologyDrawing(const QFont& labelFont, QObject* parent)
    : QObject(parent), m_scene(new TopologyScene(*this, this)),
      m_labelStyle(std::make_shared<const LabelStyle>(labelFont)),
      m_shape1(std::make_unique<PointItem>()), m_rzLine1(std::make_unique<LineItem>()) {
    setObjectName(QStringLiteral("TopologyDrawing"));
    // A drag, a zoom or the hint under the pointer looks items up in the scene's tree by place
    // instead of scanning them all (about 50 ms per paint at 28,000 points, against 8 ms with it).
    m_scene->setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    m_shape1->setName(QStringLiteral("Shape1"));
    m_shape1->setVisible(false);
    m_names.add(m_shape1->name(), m_shape1.get());
    m_rzLine1->setName(QStringLiteral("RzLine1"));
    m_rzLine1->setVisible(false);
    m_names.add(m_rzLine1->name(), m_rzLine1.get());
    fitSceneRect();
}

TopologyDrawing::~TopologyDrawing() = default;

void TopologyDrawing::reserveNames(const QStringList& names) {
    for (const QString& name : names)
        if (NameRegistry::isIdentifier(name) && !m_names.contains(name))
            m_names.add(name, nullptr);
}

void TopologyDrawing::clear() {
    // Items made since the event loop last ran wait in the scene's polish queue, from which each
    // removal would search itself out; let the queue run first.
    QCoreApplication::sendPostedEvents(m_scene, QEvent::MetaCall);
    // One repaint of everything instead of one region per item removed.
    m_scene->update();
    // Labels "M...", circles and lines "P...", and anything a failed drawing left under another
    // name: every item the drawing made goes, the last made first.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        m_names.remove(itemName(*it));
        delete *it;
    }
    m_items.clear();
    m_linesByPoint.clear();
    m_lineIndexValid = false;
    m_right = 0;
    m_bottom = 0;
    fitSceneRect();
}

void TopologyDrawing::draw(DataSet& query, const QString& dprid, const QString& lengthColumn) {
    if (lengthColumn != QLatin1String("length") && lengthColumn != QLatin1String("lengthCal"))
        throw CommandError(QStringLiteral("未知的边长列“%1”。").arg(lengthColumn));
    const int project = dprid.toInt();
    // The scroll range follows whatever was drawn, also when a row ends the drawing early.
    struct FitOnExit {
        TopologyDrawing* drawing;
        ~FitOnExit() { drawing->fitSceneRect(); }
    } fit{this};
    m_lineIndexValid = false;
    // The whole scene is to be repainted anyway. Asked for now, before the items come, it spares
    // each new item the record of where it was painted in each view (a table of its own, over a
    // kilobyte for every item of a city).
    m_scene->update();
    drawPoints(query, project);
    drawEdges(query, project, lengthColumn);
}

void TopologyDrawing::drawPoints(DataSet& query, int project) {
    query.close();
    query.open(
        QStringLiteral("select pcode, pname, px, py, isbegin, isend from points where dprid=?"),
        {project});
    const QString pname = QStringLiteral("pname");
    const QString px = QStringLiteral("px");
    const QString py = QStringLiteral("py");
    const QString pcode = QStringLiteral("pcode");
    const QString isbegin = QStringLiteral("isbegin");
    const QString isend = QStringLiteral("isend");
    for (query.first(); !query.eof(); query.next()) {
        auto circle = std::make_unique<PointItem>();
        circle->setHint(query.text(pname));
        const int left = shifted(query.integer(px), -PointItem::Size / 2);
        const int top = shifted(query.integer(py), -PointItem::Size / 2);
        circle->setPos(left, top);
        circle->setName(query.text(pcode));
        if (query.boolean(isbegin))
            circle->setFillColor(QColor(255, 0, 0));
        if (query.boolean(isend))
            circle->setFillColor(QColor(0, 0, 255));
        const QString name = circle->name();
        const QString hint = circle->hint();
        addItem(circle.release(), name);
        growTo(QRectF(left, top, PointItem::Size, PointItem::Size));
        addLabel(hint, QLatin1Char('M') + name, shifted(left, PointItem::Size), top);
    }
}

void TopologyDrawing::drawEdges(DataSet& query, int project, const QString& lengthColumn) {
    query.close();
    query.open(
        QStringLiteral("select e.ecode, e.%1,"
                       "(select p.px  from points as p where p.pcode=e.pcode1 and dprid=?) as p1x,"
                       "(select p.px  from points as p where p.pcode=e.pcode2 and dprid=?) as p2x,"
                       "(select p.py  from points as p where p.pcode=e.pcode1 and dprid=?) as p1y,"
                       "(select p.py  from points as p where p.pcode=e.pcode2 and dprid=?) as p2y"
                       " from edges as e where Relation=TRUE and dprid=?")
            .arg(lengthColumn),
        {project, project, project, project, project});
    const QString p1x = QStringLiteral("p1x");
    const QString p1y = QStringLiteral("p1y");
    const QString p2x = QStringLiteral("p2x");
    const QString p2y = QStringLiteral("p2y");
    const QString ecode = QStringLiteral("ecode");
    for (query.first(); !query.eof(); query.next()) {
        const int x1 = query.integer(p1x);
        const int y1 = query.integer(p1y);
        const int x2 = query.integer(p2x);
        const int y2 = query.integer(p2y);
        auto line = std::make_unique<LineItem>();
        line->setLineWidth(2);
        line->setArrowLength(0);
        line->setLineSlope(LineItem::slopeBetween(x1, y1, x2, y2));
        line->setHint(query.text(lengthColumn));
        line->setName(query.text(ecode));
        const QRect bounds = LineItem::boundsBetween(x1, y1, x2, y2);
        line->setBounds(bounds);
        const QString name = line->name();
        const QString hint = line->hint();
        addItem(line.release(), name);
        growTo(QRectF(bounds));
        addLabel(hint, QLatin1Char('M') + name, shifted(bounds.left(), bounds.width() / 2),
                 shifted(bounds.top(), bounds.height() / 2));
    }
}

void TopologyDrawing::addItem(QGraphicsItem* item, const QString& name) {
    std::unique_ptr<QGraphicsItem> owned(item);
    m_names.add(name, item); // an invalid or taken name ends here, and the item is dropped
    m_items.push_back(item);
    applyDetail(item);
    m_scene->addItem(owned.release());
}

void TopologyDrawing::addLabel(const QString& text, const QString& name, int left, int top) {
    auto label = std::make_unique<LabelItem>(m_labelStyle);
    label->setText(text);
    label->setName(name);
    label->setPos(left, top);
    const QRectF extent = label->boundingRect().translated(left, top);
    addItem(label.release(), name);
    growTo(extent);
}

void TopologyDrawing::growTo(const QRectF& rect) {
    m_right = std::max(m_right, rect.right());
    m_bottom = std::max(m_bottom, rect.bottom());
}

void TopologyDrawing::fitSceneRect() {
    m_scene->setSceneRect(0, 0, std::max<qreal>(m_right, 0), std::max<qreal>(m_bottom, 0));
}

void TopologyDrawing::setLabelsVisible(bool visible) {
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
        if (auto* label = qgraphicsitem_cast<LabelItem*>(*it))
            if (startsWith(label->name(), QLatin1Char('M')))
                label->setVisible(visible);
}

LineItem* TopologyDrawing::findLine(const QString& name) const {
    return qgraphicsitem_cast<LineItem*>(m_names.find(name));
}

QString TopologyDrawing::hintAt(const QPointF& scenePos) const {
    const QList<QGraphicsItem*> under =
        m_scene->items(scenePos, Qt::IntersectsItemShape, Qt::DescendingOrder);
    for (const QGraphicsItem* item : under)
        if (item->isVisible())
            return itemHint(item);
    return {};
}

void TopologyDrawing::removeItem(const QString& name) {
    QGraphicsItem* item = m_names.find(name);
    if (!item)
        return;
    const auto at = std::find(m_items.begin(), m_items.end(), item);
    if (at == m_items.end())
        return; // one of the window's own names
    m_items.erase(at);
    m_names.remove(name);
    delete item;
}

void TopologyDrawing::placeLabel(const QString& name, const QString& text, int left, int top,
                                 bool visible) {
    auto* label = qgraphicsitem_cast<LabelItem*>(m_names.find(name));
    if (!label) {
        addLabel(text, name, left, top);
        label = qgraphicsitem_cast<LabelItem*>(m_names.find(name));
        if (label)
            label->setVisible(visible);
    } else {
        label->setText(text.isEmpty() ? name : text);
        label->setPos(left, top);
    }
    if (label)
        growTo(label->boundingRect().translated(left, top));
}

void TopologyDrawing::setPoint(const QString& code, const QString& name, int x, int y, bool isBegin,
                               bool isEnd, bool labelVisible) {
    const int left = shifted(x, -PointItem::Size / 2);
    const int top = shifted(y, -PointItem::Size / 2);
    auto* circle = qgraphicsitem_cast<PointItem*>(m_names.find(code));
    if (!circle) {
        auto made = std::make_unique<PointItem>();
        made->setName(code);
        circle = made.get();
        addItem(made.release(), code);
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
    placeLabel(QLatin1Char('M') + code, name, shifted(left, PointItem::Size), top, labelVisible);
    fitSceneRect();
}

bool TopologyDrawing::placePoint(const QString& code, int x, int y) {
    auto* circle = qgraphicsitem_cast<PointItem*>(m_names.find(code));
    if (!circle)
        return false;
    const int left = shifted(x, -PointItem::Size / 2);
    const int top = shifted(y, -PointItem::Size / 2);
    circle->setPos(left, top);
    growTo(QRectF(left, top, PointItem::Size, PointItem::Size));
    if (QGraphicsItem* label = m_names.find(QLatin1Char('M') + code)) {
        label->setPos(shifted(left, PointItem::Size), top);
        growTo(label->boundingRect().translated(label->pos()));
    }
    fitSceneRect();
    return true;
}

void TopologyDrawing::removePoint(const QString& code) {
    removeItem(QLatin1Char('M') + code);
    removeItem(code);
}

void TopologyDrawing::setEdge(const QString& ecode, int x1, int y1, int x2, int y2,
                              const QString& hint, bool labelVisible) {
    auto* line = findLine(ecode);
    if (!line) {
        auto made = std::make_unique<LineItem>();
        made->setLineWidth(2);
        made->setArrowLength(0);
        made->setName(ecode);
        line = made.get();
        addItem(made.release(), ecode);
        if (m_lineIndexValid)
            for (const QString& end : endsOf(ecode))
                m_linesByPoint[end.toUpper()] << line;
    }
    line->setLineSlope(LineItem::slopeBetween(x1, y1, x2, y2));
    line->setHint(hint);
    const QRect bounds = LineItem::boundsBetween(x1, y1, x2, y2);
    line->setBounds(bounds);
    growTo(QRectF(bounds));
    placeLabel(QLatin1Char('M') + ecode, hint, shifted(bounds.left(), bounds.width() / 2),
               shifted(bounds.top(), bounds.height() / 2), labelVisible);
    fitSceneRect();
}

void TopologyDrawing::removeEdge(const QString& ecode) {
    if (LineItem* line = findLine(ecode); line && m_lineIndexValid)
        for (const QString& end : endsOf(ecode))
            m_linesByPoint[end.toUpper()].removeAll(line);
    removeItem(QLatin1Char('M') + ecode);
    if (findLine(ecode))
        removeItem(ecode);
}

std::optional<QPoint> TopologyDrawing::pointPosition(const QString& code) const {
    const auto* circle = qgraphicsitem_cast<const PointItem*>(m_names.find(code));
    if (!circle)
        return std::nullopt;
    return circle->pos().toPoint() + QPoint(PointItem::Size / 2, PointItem::Size / 2);
}

QStringList TopologyDrawing::endsOf(const QString& ecode) {
    const qsizetype second = ecode.indexOf(QLatin1Char('P'), 1, Qt::CaseInsensitive);
    if (second <= 0 || second >= ecode.size() - 1)
        return {};
    return {ecode.left(second), ecode.mid(second)};
}

void TopologyDrawing::buildLineIndex() {
    m_linesByPoint.clear();
    for (QGraphicsItem* item : m_items)
        if (auto* line = qgraphicsitem_cast<LineItem*>(item))
            for (const QString& end : endsOf(line->name()))
                m_linesByPoint[end.toUpper()] << line;
    m_lineIndexValid = true;
}

QList<LineItem*> TopologyDrawing::linesAt(const QString& code) {
    if (!m_lineIndexValid)
        buildLineIndex();
    return m_linesByPoint.value(code.toUpper());
}

QRectF TopologyDrawing::pointsBounds() const {
    QRectF bounds;
    for (const QGraphicsItem* item : m_items)
        if (item->type() == PointItem::Type)
            bounds |= QRectF(item->pos(), QSizeF(PointItem::Size, PointItem::Size));
    return bounds;
}

QString TopologyDrawing::hintNear(const QRectF& sceneRect) const {
    const QList<QGraphicsItem*> under =
        sceneRect.isEmpty()
            ? m_scene->items(sceneRect.topLeft(), Qt::IntersectsItemShape, Qt::DescendingOrder)
            : m_scene->items(sceneRect, Qt::IntersectsItemShape, Qt::DescendingOrder);
    // Items that are no part of the drawing (marks drawn over it) bear no name and are passed.
    for (const QGraphicsItem* item : under)
        if (item->isVisible() && !itemName(item).isEmpty())
            return itemHint(item);
    return {};
}

// Below three pixels on screen a circle or a line of text shows nothing worth its paint; each item
// painted also costs the view a record of its own.
void TopologyDrawing::applyDetail(QGraphicsItem* item) const {
    qreal size = 0;
    if (item->type() == PointItem::Type)
        size = PointItem::Size;
    else if (item->type() == LabelItem::Type)
        size = m_labelStyle->metrics.height();
    else
        return;
    item->setFlag(QGraphicsItem::ItemHasNoContents, size * m_viewScale < 3);
}

void TopologyDrawing::setViewScale(qreal scale) {
    if (qFuzzyCompare(scale, m_viewScale))
        return;
    m_viewScale = scale;
    for (QGraphicsItem* item : m_items)
        applyDetail(item);
}
