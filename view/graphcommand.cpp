/*
 * Undo and redo both lead to one write, which has the editor apply the change in either direction
 * and moves the applied flag only on success, so repeating a direction writes nothing.
 */
#include "graphcommand.h"

#include "canvaseditor.h"

GraphEditCommand::GraphEditCommand(CanvasEditor& editor, GraphChange change, const QString& text)
    : QUndoCommand(text), m_editor(editor), m_change(std::move(change)) {}

void GraphEditCommand::undo() {
    m_failed = false;
    if (m_applied)
        write(false);
}

void GraphEditCommand::redo() {
    m_failed = false;
    if (!m_applied)
        write(true);
}

void GraphEditCommand::write(bool forward) {
    const CanvasEditor::Applied result = m_editor.apply(m_change, forward, text());
    m_failed = result != CanvasEditor::Applied::Done;
    if (!m_failed)
        m_applied = forward;
    setObsolete(result == CanvasEditor::Applied::Gone);
}
