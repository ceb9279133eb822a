#pragma once

#include "graphchange.h"

#include <QUndoCommand>

class CanvasEditor;

// One edit of the graph on the undo stack: the rows it changed, written back or again in one
// transaction each time. It is pushed after the edit is made, so its first redo does nothing.
// An undo or redo that the store refuses leaves the command where it was; failed() tells. One
// whose rows another program deleted makes the command obsolete, so the stack drops it.
class GraphEditCommand final : public QUndoCommand {
public:
    GraphEditCommand(CanvasEditor& editor, GraphChange change, const QString& text);

    void undo() override;
    void redo() override;

    bool failed() const { return m_failed; }
    const GraphChange& change() const { return m_change; }

private:
    void write(bool forward);

    CanvasEditor& m_editor;
    GraphChange m_change;
    bool m_applied = true;
    bool m_failed = false;
};
