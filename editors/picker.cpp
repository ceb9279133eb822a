/*
 * Builds the grid columns for one of two flags and links a click in that flag's cells to the save.
 * A click stores the row's code in pickedCode, afterSave hands that code to moveEndFlag, and a
 * reload clears it.
 */
#include "picker.h"

#include "database.h"
#include "editormodel.h"

namespace {

QList<GridColumn> pickerColumns(const TPicker::Flag& flag) {
    using Kind = GridColumn::Kind;
    // The flag's own column gets both `editable` and `flag`; the other is shown but stays
    // read-only.
    const bool start = flag.field == QLatin1String("isbegin");
    return {
        GridColumn::hidden(QStringLiteral("id")),
        GridColumn::hidden(QStringLiteral("dprid")),
        {QStringLiteral("Pcode"), QStringLiteral("质点代号"), Kind::Text, 8, 0, false, true, false},
        {QStringLiteral("Pname"), QStringLiteral("质点名称"), Kind::Text, 11, 0, false, true,
         false},
        {QStringLiteral("memo"), QStringLiteral("备注"), Kind::Text, 19, 0, false, true, false},
        {QStringLiteral("Px"), QStringLiteral("横坐标"), Kind::Integer, 10, 0, false, true, false},
        {QStringLiteral("Py"), QStringLiteral("纵坐标"), Kind::Integer, 10, 0, false, true, false},
        {QStringLiteral("isbegin"), QStringLiteral("是否起点"), Kind::Boolean, 10, 0, start, true,
         start},
        {QStringLiteral("isend"), QStringLiteral("是否终点"), Kind::Boolean, 0, flag.isendWidth,
         !start, true, !start},
    };
}

} // namespace

// The base class is initialised before m_flag, so pickerColumns reads `flag` before it is moved
// from.
TPicker::TPicker(Database& db, ProjectSource project, Flag flag, QWidget* parent)
    : EditorWindow(db, std::move(project), QStringLiteral("points"), pickerColumns(flag), parent),
      m_flag(std::move(flag)) {}

void TPicker::LoadData() {
    EditorWindow::LoadData();
    pickedCode.clear();
}

void TPicker::DBGridEh1CellClick(const GridColumn& column) {
    if (column.field.toUpper() != m_flag.field.toUpper())
        return;
    // The code comes from the current row, not from the column passed in; a later click replaces
    // it.
    pickedCode = model()->value(currentRow(), QStringLiteral("Pcode")).toString();
}

void TPicker::afterSave() {
    // Without a click since the last load, a save moves no flag.
    if (pickedCode.isEmpty())
        return;
    // Runs in the save's transaction; the rows it changes join the window's undo step.
    ChangeRecorder recorder(database());
    moveEndFlag(database(), projectId(), pickedCode, m_flag.which, recorder);
    recordChange(recorder.finish());
}
