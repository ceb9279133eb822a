/*
 * Carries out the user's edits on the drawing. An edit goes through run(), which calls the store
 * function, pushes the resulting GraphChange onto the undo stack, rereads the items concerned
 * through syncChange() and sync(), and emits edited(). The drawing follows the store after a
 * refusal as well as after a success. undo() and redo() step the stack, while apply() writes a
 * change in either direction and rereads its items. dragPoint() changes the drawing but stores
 * nothing, so movePoint() has to follow it to keep the new position.
 */
#include "canvaseditor.h"

#include "canvasprompts.h"
#include "coderules.h"
#include "commanderror.h"
#include "edgebends.h"
#include "graphcommand.h"
#include "lengthcalc.h"
#include "lineitem.h"
#include "topologydrawing.h"

#include <QUndoStack>
#include <QWidget>
#include <algorithm>
#include <climits>

namespace {

// Runs `body`; an error ends it with its message and `false`.
bool guarded(CanvasPrompts& prompts, QWidget* owner, const std::function<bool()>& body) {
    // CommandError supplies its own message(), while the what() of other standard exceptions is
    // read as UTF-8. Anything not derived from std::exception passes through to the caller.
    try {
        return body();
    } catch (const CommandError& error) {
        prompts.message(owner, error.message());
    } catch (const std::exception& error) {
        prompts.message(owner, QString::fromUtf8(error.what()));
    }
    return false;
}

// A point that is not found counts as (0, 0), so an edge with a missing end can still be drawn;
// dragPoint() falls back to the same place.
QPoint positionOf(const std::optional<StoredPoint>& point) {
    return point ? QPoint(point->x, point->y) : QPoint(0, 0);
}

} // namespace

// The undo stack is a child of the editor and the editor a child of `owner`, so deleting the owner
// frees both. The database, drawing and prompts are held by reference and must stay valid as long
// as the editor uses them.
CanvasEditor::CanvasEditor(Database& db, TopologyDrawing& drawing, CanvasPrompts& prompts,
                           Context context, QWidget* owner)
    : QObject(owner), m_db(db), m_drawing(drawing), m_prompts(prompts),
      m_context(std::move(context)), m_owner(owner), m_undo(new QUndoStack(this)) {
    setObjectName(QStringLiteral("CanvasEditor"));
}

CanvasEditor::~CanvasEditor() = default;

ProjectId CanvasEditor::project() const {
    return m_context.project();
}

QPoint CanvasEditor::pixelAt(const QPointF& scenePos) {
    // Rounds first, then clamps, so (12.6, -3.2) gives (13, 0). The clamp has to come before the
    // cast, because converting a floating-point value outside the range of int is undefined.
    const auto pixel = [](qreal v) {
        return static_cast<int>(std::clamp<qreal>(std::round(v), 0, INT_MAX));
    };
    return {pixel(scenePos.x()), pixel(scenePos.y())};
}

// A NULL length gives an empty label, which keeps "no length" apart from a stored 0.
QString CanvasEditor::lengthText(const StoredEdge& edge) const {
    const QVariant& value = lengthMode() == LengthMode::HandEntered ? edge.length : edge.lengthCal;
    return value.isNull() ? QString() : value.toString();
}

// `points` and `edges` name items to reread whatever the outcome; a successful change adds its own
// codes to them. An edit that changes nothing still returns true but leaves no step on the undo
// stack.
bool CanvasEditor::run(const QString& text, const QStringList& points, const QStringList& edges,
                       const std::function<GraphChange()>& edit) {
    GraphChange change;
    try {
        change = edit();
    } catch (const CommandError& error) {
        m_prompts.message(m_owner, error.message());
        // There is no change to read codes from here, so only the items the caller named are
        // reread. This puts a dragged point and its lines back where the store has them.
        syncChange({}, points, edges);
        emit edited();
        return false;
    }
    // The change is already stored at this point, and QUndoStack::push() calls the command's
    // redo() at once, so GraphEditCommand has to allow for a first redo() with nothing left to
    // write.
    if (!change.isEmpty())
        m_undo->push(new GraphEditCommand(*this, change, text));
    syncChange(change, points, edges);
    emit edited();
    return true;
}

// A failed reread is shown as a message and goes no further: the store has already taken or
// refused the edit, and the caller's result must not depend on the redrawing.
void CanvasEditor::syncChange(const GraphChange& change, QStringList points, QStringList edges) {
    points += change.pointCodes();
    edges += change.edgeCodes(true);
    guarded(m_prompts, m_owner, [&] {
        sync(points, edges);
        return true;
    });
}

// Points come first, and each adds the lines the drawing has at it, so that moving a point also
// redraws edges the caller did not name.
void CanvasEditor::sync(const QStringList& pointCodes, const QStringList& edgeCodes) {
    const ProjectId p = project();
    const bool labels = m_context.labelsVisible();
    QStringList lines = edgeCodes;
    for (const QString& code : pointCodes) {
        if (const std::optional<StoredPoint> point = findPoint(m_db, p, code))
            m_drawing.setPoint(point->code, point->name, point->x, point->y, point->isBegin,
                               point->isEnd, labels);
        else
            m_drawing.removePoint(code);
        for (const LineItem* line : m_drawing.linesAt(code))
            lines << line->name();
    }
    // An edge between two listed points is collected once from each end; this saves reading and
    // drawing it twice.
    lines.removeDuplicates();
    for (const QString& ecode : lines) {
        const std::optional<StoredEdge> edge = findEdge(m_db, p, ecode);
        // A disconnected edge can keep its row in the store, so finding the row is not enough:
        // `connected` decides whether a line is drawn.
        if (!edge || !edge->connected) {
            m_drawing.removeEdge(ecode);
            continue;
        }
        const QPoint a = positionOf(findPoint(m_db, p, edge->code1));
        const QPoint b = positionOf(findPoint(m_db, p, edge->code2));
        m_drawing.setEdge(
            edge->code, a.x(), a.y(), b.x(), b.y(), lengthText(*edge), labels,
            edgeBendsOf(m_db, edge->id),
            LineItem::Direction{edge->oneway,
                                LineItem::endsSwappedIn(edge->code, edge->code1, edge->code2)});
    }
}

bool CanvasEditor::addPoint(const QPointF& scenePos) {
    const QPoint at = pixelAt(scenePos);
    // The command's text names the code, which the store gives; run() reads it after the edit.
    QString text = QStringLiteral("添加质点");
    return run(text, {}, {}, [&] {
        // The leading :: picks the free function that works on the database; a bare addPoint would
        // name this member. The same holds for the other edits that share a name with their store
        // function.
        NewPoint point = ::addPoint(m_db, project(), at.x(), at.y());
        text = QStringLiteral("添加质点 %1").arg(point.code);
        return point.change;
    });
}

void CanvasEditor::dragPoint(const QString& code, const QPointF& scenePos) {
    const QPoint at = pixelAt(scenePos);
    // When the drawing cannot place the point, its lines are left alone too.
    if (!m_drawing.placePoint(code, at.x(), at.y()))
        return;
    const bool computed = lengthMode() == LengthMode::Computed;
    const bool labels = m_context.labelsVisible();
    for (LineItem* line : m_drawing.linesAt(code)) {
        // The line runs from its edge's first point, which its code may name second.
        QStringList ends = pointCodesOf(line->name());
        if (ends.size() != 2)
            continue;
        if (line->direction().endsSwapped)
            ends.swapItemsAt(0, 1);
        // The dragged end takes the new pixel directly and the other end its place on the drawing,
        // so no database read is needed while the pointer moves. Codes are compared without regard
        // to case.
        const auto end = [&](const QString& other) {
            if (other.compare(code, Qt::CaseInsensitive) == 0)
                return at;
            return m_drawing.pointPosition(other).value_or(QPoint(0, 0));
        };
        const QPoint a = end(ends.at(0));
        const QPoint b = end(ends.at(1));
        const QString hint = computed
                                 ? QString::number(truncatedDistance(a.x(), a.y(), b.x(), b.y()))
                                 : line->hint();
        m_drawing.setEdge(line->name(), a.x(), a.y(), b.x(), b.y(), hint, labels);
    }
}

bool CanvasEditor::movePoint(const QString& code, const QPointF& scenePos) {
    const QPoint at = pixelAt(scenePos);
    // Listed before the edit: if the store no longer holds the point, sync() takes it off the
    // drawing before asking for its lines.
    QStringList lines;
    for (const LineItem* line : m_drawing.linesAt(code))
        lines << line->name();
    return run(QStringLiteral("移动质点 %1").arg(code), {code}, lines,
               [&] { return ::movePoint(m_db, project(), code, at.x(), at.y(), lengthMode()); });
}

// Equal codes, a missing point and an already connected pair return false without a message. The
// look-ups run before run() does, so guarded() is there to report their errors.
bool CanvasEditor::connectPoints(const QString& a, const QString& b) {
    if (a.compare(b, Qt::CaseInsensitive) == 0)
        return false;
    return guarded(m_prompts, m_owner, [&] {
        const ProjectId p = project();
        const std::optional<StoredPoint> first = findPoint(m_db, p, a);
        const std::optional<StoredPoint> second = findPoint(m_db, p, b);
        if (!first || !second)
            return false;
        const std::optional<StoredEdge> edge = findEdgeBetween(m_db, p, a, b);
        if (edge && edge->connected)
            return false;
        // Stays empty in the computed mode, where the user is not asked for a length.
        std::optional<int> length;
        const LengthMode mode = lengthMode();
        if (mode == LengthMode::HandEntered) {
            // A length the pair's row already holds is offered, else the straight-line distance.
            const int offered = edge && !edge->length.isNull()
                                    ? edge->length.toInt()
                                    : truncatedDistance(first->x, first->y, second->x, second->y);
            length = m_prompts.inputInteger(
                m_owner, QStringLiteral("连接质点"),
                QStringLiteral("请输入%1与%2之间的边长：").arg(first->name, second->name), offered);
            if (!length)
                return false;
        }
        // run() reports a refused edit itself and returns false, so guarded() does not show a
        // second message.
        return run(QStringLiteral("连接 %1 与 %2").arg(a, b), {}, {},
                   [&] { return ::connectPoints(m_db, p, a, b, length, mode); });
    });
}

bool CanvasEditor::setFlag(const QString& code, EndFlag flag) {
    const QString text = flag == EndFlag::Begin ? QStringLiteral("设 %1 为起点").arg(code)
                                                : QStringLiteral("设 %1 为终点").arg(code);
    return run(text, {code}, {}, [&] { return setEndFlag(m_db, project(), code, flag); });
}

bool CanvasEditor::editPoint(const QString& code) {
    return guarded(m_prompts, m_owner, [&] {
        // Read afresh from the store, so the form opens with the stored name and memo and not with
        // what the drawing shows.
        const std::optional<StoredPoint> point = findPoint(m_db, project(), code);
        if (!point)
            return false;
        const std::optional<PointText> text = m_prompts.editPointText(
            m_owner, QStringLiteral("编辑质点%1").arg(code), {point->name, point->memo});
        if (!text)
            return false;
        return run(QStringLiteral("编辑质点 %1").arg(code), {code}, {},
                   [&] { return ::editPoint(m_db, project(), code, text->name, text->memo); });
    });
}

bool CanvasEditor::deletePoint(const QString& code) {
    if (!m_prompts.confirm(m_owner, QStringLiteral("删除质点“%1”以及与它相连的边吗？").arg(code)))
        return false;
    // Collected while the point is still on the drawing, so that the lines of edges deleted along
    // with it are looked up again and removed.
    QStringList lines;
    for (const LineItem* line : m_drawing.linesAt(code))
        lines << line->name();
    return run(QStringLiteral("删除质点 %1").arg(code), {code}, lines,
               [&] { return ::deletePoint(m_db, project(), code); });
}

bool CanvasEditor::changeLength(const QString& ecode) {
    return guarded(m_prompts, m_owner, [&] {
        const ProjectId p = project();
        const std::optional<StoredEdge> edge = findEdge(m_db, p, ecode);
        if (!edge)
            return false;
        // toInt() turns NULL into 0, so NULL is tested separately and replaced by the distance
        // between the ends: points at (0, 0) and (30, 40) offer 50, while a stored 0 is offered as
        // 0.
        int value = edge->length.toInt();
        if (edge->length.isNull()) {
            const QPoint a = positionOf(findPoint(m_db, p, edge->code1));
            const QPoint b = positionOf(findPoint(m_db, p, edge->code2));
            value = truncatedDistance(a.x(), a.y(), b.x(), b.y());
        }
        const std::optional<int> length =
            m_prompts.inputInteger(m_owner, QStringLiteral("修改边长"),
                                   QStringLiteral("请输入边%1的边长：").arg(ecode), value);
        if (!length)
            return false;
        return run(QStringLiteral("修改边长 %1").arg(ecode), {}, {ecode},
                   [&] { return setEdgeLength(m_db, p, ecode, *length); });
    });
}

// Hides QObject::disconnect inside this class; a signal connection has to be undone with the
// qualified name.
bool CanvasEditor::disconnect(const QString& ecode) {
    return run(QStringLiteral("断开 %1").arg(ecode), {}, {ecode},
               [&] { return disconnectEdge(m_db, project(), ecode); });
}

// The direction picks the wording of the undo step here; the change itself is left to
// setEdgeDirection(), which takes a list of edge codes.
bool CanvasEditor::setDirection(const QString& ecode, EdgeDirection direction) {
    QString text;
    switch (direction) {
    case EdgeDirection::OneWay:
        text = QStringLiteral("设 %1 为单向").arg(ecode);
        break;
    case EdgeDirection::Reverse:
        text = QStringLiteral("反向 %1").arg(ecode);
        break;
    case EdgeDirection::TwoWay:
        text = QStringLiteral("设 %1 为双向").arg(ecode);
        break;
    }
    return run(text, {}, {ecode},
               [&] { return setEdgeDirection(m_db, project(), {ecode}, direction); });
}

std::optional<StoredEdge> CanvasEditor::storedEdge(const QString& ecode) const {
    try {
        return findEdge(m_db, project(), ecode);
    } catch (const CommandError&) {
        // A look-up shows no message, unlike the edits; the caller cannot tell a read error from a
        // missing edge.
        return std::nullopt;
    }
}

// Does not itself reread the drawing or emit edited(), so whoever stored the change has to see to
// both.
void CanvasEditor::recordDone(const GraphChange& change, const QString& text) {
    if (!change.isEmpty())
        m_undo->push(new GraphEditCommand(*this, change, text));
}

CanvasEditor::Applied CanvasEditor::apply(const GraphChange& change, bool forward,
                                          const QString& text) {
    Applied result = Applied::Done;
    try {
        applyGraphChange(m_db, change, forward);
    } catch (const GraphRowsGone&) {
        m_prompts.message(
            m_owner, QStringLiteral("“%1”改过的质点或边已被另一个程序删除，这一步不能再%2，"
                                    "已从撤销记录中去掉。")
                         .arg(text, forward ? QStringLiteral("重做") : QStringLiteral("撤销")));
        result = Applied::Gone;
    } catch (const CommandError& error) {
        m_prompts.message(m_owner, error.message());
        result = Applied::Refused;
    }
    // Runs after a failure too, since a refused change or vanished rows may mean that the drawing
    // no longer matches the store. The change names its own items, so no further codes are needed.
    syncChange(change, {}, {});
    emit edited();
    return result;
}

void CanvasEditor::undo() {
    if (!m_undo->canUndo())
        return;
    // A shorter stack after the call is how a dropped step shows: the index alone moves in an
    // ordinary undo, and the count stays.
    const int steps = m_undo->count();
    m_undo->undo();
    if (m_undo->count() < steps)
        return; // the step could not be taken back and is gone from the stack
    // After an undo the index points at the command just taken back: with three commands it goes
    // from 3 to 2, and command(2) is the third. The cast relies on this stack holding nothing but
    // GraphEditCommand.
    const auto* command = static_cast<const GraphEditCommand*>(m_undo->command(m_undo->index()));
    if (command && command->failed())
        m_undo->redo(); // the command stays made; its redo does nothing
}

void CanvasEditor::redo() {
    if (!m_undo->canRedo())
        return;
    const int steps = m_undo->count();
    m_undo->redo();
    if (m_undo->count() < steps)
        return; // the step could not be made again and is gone from the stack
    // After a redo the index lies one past the command just made: going from 2 to 3, that command
    // is at 2, hence the minus one. If it failed, the undo below sets the index back to 2.
    const auto* command =
        static_cast<const GraphEditCommand*>(m_undo->command(m_undo->index() - 1));
    if (command && command->failed())
        m_undo->undo(); // the command stays taken back; its undo does nothing
}
