#include "graphcommand.h"

#include "canvaseditor.h"

GraphEditCommand::GraphEditCommand(CanvasEditor& editor, GraphChange change, const QString& text)
    : QUndoCommand(text), m_editor(editor), m_change(std::move(change)) {}

void GraphEditCommand::undo() {
    m_failed = false;
    if (!m_applied)
        return;
    m_failed = !m_editor.apply(m_change, false);
    m_applied = m_failed;
}

void GraphEditCommand::redo() {
    m_failed = false;
    if (m_applied)
        return;
    m_failed = !m_editor.apply(m_change, true);
    m_applied = !m_failed;
}
