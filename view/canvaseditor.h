#pragma once

#include "graphchange.h"
#include "graphedits.h"
#include "lengthmode.h"
#include "projectid.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>

class CanvasPrompts;
class Database;
class QUndoStack;
class QWidget;
class TopologyDrawing;

// The edits made on the drawing: each runs as one transaction in the store, goes onto the undo
// stack, and brings only the items concerned in line with the store. A change the store refuses
// is shown as a message, and the items concerned are read back as the store holds them.
class CanvasEditor final : public QObject {
    Q_OBJECT

public:
    // What the editor asks of the main window at the moment of an edit.
    struct Context {
        std::function<ProjectId()> project;  // the project shown
        std::function<LengthMode()> lengths; // which lengths the edges show and take
        std::function<bool()> labelsVisible; // whether new labels are shown
    };

    CanvasEditor(Database& db, TopologyDrawing& drawing, CanvasPrompts& prompts, Context context,
                 QWidget* owner);
    ~CanvasEditor() override;

    TopologyDrawing& drawing() const { return m_drawing; }
    QUndoStack* undoStack() const { return m_undo; }
    QWidget* owner() const { return m_owner; }
    CanvasPrompts& prompts() const { return m_prompts; }
    LengthMode lengthMode() const { return m_context.lengths(); }

    // Each returns whether the edit was made. Questions go to the prompts first; an answer of
    // cancel makes no edit.
    bool addPoint(const QPointF& scenePos);
    bool movePoint(const QString& code, const QPointF& scenePos);
    bool connectPoints(const QString& a, const QString& b);
    bool setFlag(const QString& code, EndFlag flag);
    bool editPoint(const QString& code);
    bool deletePoint(const QString& code);
    bool changeLength(const QString& ecode);
    bool disconnect(const QString& ecode);
    // Makes the edge one-way from its first point to its second, reverses it, or makes it
    // two-way again.
    bool setDirection(const QString& ecode, EdgeDirection direction);

    // The edge as stored; nothing when it is not there or the store cannot be read.
    std::optional<StoredEdge> storedEdge(const QString& ecode) const;

    // While a point is dragged: its circle, label and lines follow on the drawing only; in the
    // computed mode the lines' lengths follow too.
    void dragPoint(const QString& code, const QPointF& scenePos);

    // An edit made elsewhere and already stored (an editor's save), put on the undo stack.
    void recordDone(const GraphChange& change, const QString& text);

    // Takes the last edit back, or makes it again; a refused one stays where it was on the stack.
    void undo();
    void redo();

    // What became of a change written back or again.
    enum class Applied {
        Done,
        Refused, // the store refused it; the message has been shown, it may be tried again
        Gone,    // rows it changes are gone from the store; the message has been shown
    };
    // Writes the change named `text` in one direction and brings the items concerned in line
    // with the store.
    Applied apply(const GraphChange& change, bool forward, const QString& text);

    // Reads the points and edges named back from the store onto the drawing.
    void sync(const QStringList& pointCodes, const QStringList& edgeCodes);

    // The position a pointer at `scenePos` gives a point: whole pixels, not left of or above the
    // canvas's origin.
    static QPoint pixelAt(const QPointF& scenePos);

signals:
    // After every edit, undo or redo, made or refused.
    void edited();

private:
    ProjectId project() const;
    bool run(const QString& text, const QStringList& points, const QStringList& edges,
             const std::function<GraphChange()>& edit);
    QString lengthText(const StoredEdge& edge) const;
    void syncChange(const GraphChange& change, QStringList points, QStringList edges);

    Database& m_db;
    TopologyDrawing& m_drawing;
    CanvasPrompts& m_prompts;
    Context m_context;
    QWidget* m_owner = nullptr;
    QUndoStack* m_undo = nullptr;
};
