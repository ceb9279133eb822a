/*
 * Holds the loaded rows of one table and keeps the edits of a single row apart from them until
 * they are stored. open() reads the first page, and the view pulls further pages through
 * canFetchMore() and fetchMore(). setData() copies a row into m_pending and marks its changed and
 * invalid columns. write() sends the changed columns to the database, and accept() then moves the
 * pending row into m_rows and its record into m_changes, so accept() may follow only a write()
 * that succeeded. cancel() discards the pending copy and leaves m_rows as it was.
 */
#include "editormodel.h"

#include "database.h"
#include "graphedits.h"
#include "storeerror.h"
#include "strtoint.h"

#include <QColor>
#include <QHash>
#include <QStringList>
#include <limits>
#include <utility>

namespace {

// Shared by setData() and write(), so typing and posting report a bad number in the same words.
QString notANumber(const QString& text) {
    return QStringLiteral("“%1”不是有效的整数，请输入整数，或按 Esc 键取消修改。").arg(text);
}

// NULL equals an empty text and an unchecked box, but a NULL integer differs from 0, so typing 0
// into an empty number cell counts as a change.
bool sameValue(GridColumn::Kind kind, const QVariant& stored, const QVariant& next) {
    switch (kind) {
    case GridColumn::Kind::Boolean:
        return stored.toBool() == next.toBool();
    case GridColumn::Kind::Integer:
        return stored.isNull() == next.isNull() &&
               (stored.isNull() || stored.toInt() == next.toInt());
    case GridColumn::Kind::Text:
        return stored.toString() == next.toString();
    case GridColumn::Kind::Direction:
        return stored.toInt() == next.toInt();
    }
    return false;
}

} // namespace

// Members are initialised in declaration order, so m_columns must stay declared before m_idColumn
// and m_rows, which are built from it.
EditorModel::EditorModel(Database& db, QString table, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_db(db), m_table(std::move(table)),
      m_columns(std::move(columns)), m_idColumn(columnOf(QStringLiteral("id"))),
      m_rows(static_cast<int>(m_columns.size())) {
    Q_ASSERT(m_idColumn >= 0);
}

EditorModel::~EditorModel() = default;

int EditorModel::columnOf(const QString& field) const {
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void EditorModel::open(ProjectId projectId) {
    beginResetModel();
    m_rows.clear();
    m_pendingRow = -1;
    m_pending.clear();
    m_changes = GraphChange();
    m_projectId = projectId;
    // Paging continues from m_lastId, so the lowest possible value starts at the first row.
    m_lastId = std::numeric_limits<qint64>::min();
    m_atEnd = false;
    try {
        for (const QVariantList& row : readPage())
            m_rows.append(row);
    } catch (...) {
        // The reset must be ended on failure too, or attached views stay in mid-reset. Setting
        // m_atEnd stops them from fetching until the next open().
        m_atEnd = true;
        endResetModel();
        throw;
    }
    endResetModel();
}

std::vector<QVariantList> EditorModel::readPage() {
    // The reader is built once and reused by later open() calls, as the table and columns stay the
    // same.
    if (!m_page) {
        QStringList fields;
        for (const GridColumn& column : m_columns)
            fields << column.field;
        m_page = std::make_unique<RowPages>(m_db, m_table, fields, PageSize);
    }
    std::vector<QVariantList> rows = m_page->next(m_projectId, m_lastId);
    if (!rows.empty())
        m_lastId = rows.back().at(m_idColumn).toLongLong();
    // A short page is the last one: 600 rows arrive as 256, 256 and 88. With exactly 512 rows, a
    // third, empty read finds the end.
    m_atEnd = rows.size() < static_cast<size_t>(PageSize);
    return rows;
}

bool EditorModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !m_atEnd;
}

void EditorModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || m_atEnd)
        return;
    std::vector<QVariantList> rows;
    try {
        rows = readPage();
    } catch (const CommandError& error) {
        // The view calls this method, so a CommandError becomes a signal instead of leaving it,
        // and m_atEnd prevents the same failing read from being repeated.
        m_atEnd = true;
        emit refused(error.message());
        return;
    }
    // An empty page must not reach beginInsertRows(), whose last row would then lie before its
    // first.
    if (rows.empty())
        return;
    const int first = static_cast<int>(m_rows.size());
    // Both bounds are inclusive: 88 rows added to 256 become rows 256 to 343.
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    for (const QVariantList& row : rows)
        m_rows.append(row);
    endInsertRows();
}

int EditorModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int EditorModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant EditorModel::value(int row, const QString& field) const {
    const int c = columnOf(field);
    if (c < 0 || row < 0 || row >= rowCount())
        return {};
    // m_pending is a full copy of the row, so its unchanged cells can be read from it as well.
    if (row == m_pendingRow)
        return m_pending.at(c);
    return m_rows.at(static_cast<size_t>(row), c);
}

QVariant EditorModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const GridColumn& column = m_columns.at(index.column());
    const QVariant v = value(index.row(), column.field);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column.kind == GridColumn::Kind::Boolean)
            return {};
        if (column.kind == GridColumn::Kind::Direction)
            return directionText(v);
        return v.isNull() ? QString() : v.toString();
    case Qt::CheckStateRole:
        // An invalid variant tells the view to draw no check box in the other columns.
        if (column.kind != GridColumn::Kind::Boolean)
            return {};
        return !v.isNull() && v.toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::BackgroundRole:
        return column.flag ? QVariant(QColor(Qt::red)) : QVariant();
    case Qt::TextAlignmentRole:
        if (column.kind == GridColumn::Kind::Integer)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (column.kind == GridColumn::Kind::Boolean)
            return QVariant(Qt::AlignCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

Qt::ItemFlags EditorModel::flags(const QModelIndex& index) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    const GridColumn& column = m_columns.at(index.column());
    // An editable boolean cell is made checkable rather than editable, so the view opens no text
    // editor on it.
    if (column.editable)
        result |=
            column.kind == GridColumn::Kind::Boolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return result;
}

bool EditorModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    const int c = index.column();
    const GridColumn& column = m_columns.at(c);
    const bool isBoolean = column.kind == GridColumn::Kind::Boolean;
    if (!column.editable || role != (isBoolean ? Qt::CheckStateRole : Qt::EditRole))
        return false;

    // The value as the column keeps it; a non-number stays as typed and is refused at posting.
    QVariant next;
    bool invalid = false;
    switch (column.kind) {
    case GridColumn::Kind::Boolean:
        next = value.toInt() == Qt::Checked;
        break;
    case GridColumn::Kind::Integer: {
        // Blank input becomes NULL, and " 12 " is stored as the number 12.
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) {
            next = QVariant();
        } else if (const std::optional<int> number = tryStrToInt(text)) {
            next = *number;
        } else {
            next = text;
            invalid = true;
        }
        break;
    }
    case GridColumn::Kind::Text:
        next = fitTextColumn(value.toString(), TextLimit);
        break;
    case GridColumn::Kind::Direction:
        return false; // changed by the window's commands, which swap the ends too
    }

    const int row = index.row();
    const auto at = static_cast<size_t>(c);
    // An edit that leaves the cell as it was changes nothing (and keeps an empty text NULL).
    const QVariant current = isEditing() && m_pendingRow == row
                                 ? m_pending.at(c)
                                 : m_rows.row(static_cast<size_t>(row)).at(c);
    // A cell holding a bad entry skips the comparison: "abc" converts to 0, so correcting it to 0
    // would look like no change and leave the cell invalid.
    const bool invalidNow = isEditing() && m_pendingRow == row && m_invalid[at];
    if (!invalid && !invalidNow && sameValue(column.kind, current, next))
        return true;

    // Only one row can be pending, so an edit in another row posts the earlier one first. If that
    // is refused, the earlier change stays pending and this edit is dropped.
    if (isEditing() && m_pendingRow != row) {
        try {
            post();
        } catch (const CommandError& error) {
            emit refused(error.message());
            return false;
        }
    }
    if (!isEditing()) {
        m_pendingRow = row;
        m_pending = m_rows.row(static_cast<size_t>(row));
        m_changed.assign(static_cast<size_t>(m_columns.size()), false);
        m_invalid.assign(static_cast<size_t>(m_columns.size()), false);
    }

    m_invalid[at] = invalid;
    m_pending[c] = next;
    // The mark stays even if the user types the old value back; the column is then written with
    // that value.
    m_changed[at] = true;
    rowChanged(row);
    // Emitted last, when the entry is already in m_pending, because a slot may open a modal
    // message and let the view read the model. The entry counts as taken, hence true.
    if (m_invalid[at])
        emit refused(notANumber(m_pending.at(c).toString()));
    return true;
}

// Returns the leftmost bad entry. Call it only while a row is pending, since m_invalid keeps its
// marks after cancel() or accept() has emptied m_pending.
QString EditorModel::invalidEntry() const {
    for (size_t c = 0; c < m_invalid.size(); ++c)
        if (m_invalid[c])
            return m_pending.at(static_cast<int>(c)).toString();
    return {};
}

void EditorModel::post() {
    // If write() throws, accept() is not reached and the change stays pending.
    write();
    accept();
}

void EditorModel::write() {
    if (!isEditing())
        return;
    // Checked before anything is sent, so a row with one bad number is not stored in part.
    const bool anyInvalid = std::find(m_invalid.begin(), m_invalid.end(), true) != m_invalid.end();
    if (anyInvalid)
        throw ConvertError(notANumber(invalidEntry()));

    QStringList fields;
    QVariantList values;
    for (size_t c = 0; c < m_changed.size(); ++c) {
        if (m_changed[c]) {
            fields << m_columns.at(static_cast<int>(c)).field;
            values << m_pending.at(static_cast<int>(c));
        }
    }
    // Cleared first, so that a failing update leaves no record of an earlier attempt for accept()
    // to merge.
    m_written = GraphChange();
    if (fields.isEmpty())
        return;
    // The id comes from the stored row, not the pending copy. Every table name other than "points"
    // is treated as the edges table.
    const qint64 id = m_rows.at(static_cast<size_t>(m_pendingRow), m_idColumn).toLongLong();
    // The row as it was and as it is now, for the undo step; kept once the row is accepted.
    m_written = updateRow(m_db,
                          m_table.compare(QLatin1String("points"), Qt::CaseInsensitive) == 0
                              ? GraphTable::Points
                              : GraphTable::Edges,
                          id, fields, values);
}

void EditorModel::accept() {
    if (!isEditing())
        return;
    // The exchange empties m_written, so the same update cannot be merged twice.
    m_changes.merge(std::exchange(m_written, GraphChange()));
    // The row number is kept because m_pendingRow must be reset before rowChanged() makes the
    // views read the row again.
    const int row = m_pendingRow;
    m_rows.setRow(static_cast<size_t>(row), m_pending);
    m_pendingRow = -1;
    m_pending.clear();
    rowChanged(row);
}

// Matches stored rows to loaded ones by id and copies in the columns the grid has. No row may be
// pending, as its copy would hide the new values and later overwrite them.
void EditorModel::takeStored(const GraphChange& change) {
    const GraphTable table = m_table.compare(QLatin1String("points"), Qt::CaseInsensitive) == 0
                                 ? GraphTable::Points
                                 : GraphTable::Edges;
    const QStringList& stored = graphColumns(table);
    const int storedId = static_cast<int>(stored.indexOf(QStringLiteral("id")));
    // Where each of the grid's columns stands in a stored row.
    std::vector<int> from;
    for (const GridColumn& column : m_columns) {
        // A grid column missing from the stored row keeps -1, and its cells keep their present
        // value.
        int at = -1;
        for (int c = 0; c < stored.size() && at < 0; ++c)
            if (stored.at(c).compare(column.field, Qt::CaseInsensitive) == 0)
                at = c;
        from.push_back(at);
    }
    // A later entry for the same id replaces the earlier one, so the last state is shown; entries
    // without an after image are skipped.
    QHash<qint64, const QVariantList*> after;
    for (const RowChange& row : change.rows())
        if (row.table == table && !row.after.isEmpty())
            after.insert(row.after.at(storedId).toLongLong(), &row.after);
    for (size_t r = 0; r < m_rows.size() && !after.isEmpty(); ++r) {
        // take() removes each match, which ends the loop once all are placed. Ids not loaded yet
        // match no row here.
        const QVariantList* image = after.take(m_rows.at(r, m_idColumn).toLongLong());
        if (!image)
            continue;
        QVariantList values = m_rows.row(r);
        for (int c = 0; c < values.size(); ++c)
            if (from[static_cast<size_t>(c)] >= 0)
                values[c] = image->at(from[static_cast<size_t>(c)]);
        m_rows.setRow(r, values);
        rowChanged(static_cast<int>(r));
    }
    // The whole change is merged, including rows that the grid does not show.
    m_changes.merge(change);
}

QString EditorModel::directionText(const QVariant& oneway) {
    // NULL converts to 0 and so reads as two-way.
    return oneway.toInt() != 0 ? QStringLiteral("→ 单向") : QStringLiteral("双向");
}

GraphChange EditorModel::takeChanges() {
    return std::exchange(m_changes, GraphChange());
}

void EditorModel::cancel() {
    // Dropped even when no row is pending, so no written record survives a cancel.
    m_written = GraphChange();
    if (!isEditing())
        return;
    const int row = m_pendingRow;
    m_pendingRow = -1;
    m_pending.clear();
    rowChanged(row);
}

void EditorModel::rowChanged(int row) {
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    // The pencil in the row header depends on m_pendingRow, so callers update that first and the
    // header is refreshed with the cells.
    emit headerDataChanged(Qt::Vertical, row, row);
}

QVariant EditorModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_columns.size() ? m_columns.at(section).title : QString();
    // The row indicator: a pencil on the row whose change is not yet stored.
    return section == m_pendingRow ? QStringLiteral("✎") : QString();
}
