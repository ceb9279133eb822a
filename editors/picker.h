#pragma once

#include "editorwindow.h"
#include "graphedits.h"

// A picker of the start or end point: the points of the current project with both flags, of
// which only the picker's own (painted red) can be changed. The point whose flag cell was clicked
// last becomes, on "保存", the only point of the project with that flag.
class TPicker : public EditorWindow {
    Q_OBJECT

public:
    // What tells the two pickers apart.
    struct Flag {
        QString field;  // "isbegin" or "isend"
        EndFlag which;  // the same, as the store names it
        int isendWidth; // width of the end flag's column, in pixels
    };

    TPicker(Database& db, ProjectSource project, Flag flag, QWidget* parent = nullptr);

    // Re-opens the rows and forgets the point clicked.
    void LoadData() override;

    // The code of the point whose flag cell was clicked last since LoadData; empty when none was.
    QString pickedCode;

protected:
    void DBGridEh1CellClick(const GridColumn& column) override;
    // Moves the flag to the point picked, in the save's transaction.
    void afterSave() override;

private:
    Flag m_flag;
};
