/*
 * Turns a route report into a search record, writes a record out as text, and serves the records
 * to views as a flat table. recordOf() fills only the route's part; project, algorithm and timings
 * keep their defaults until the caller sets them. Records are only ever appended, so a row number
 * keeps naming the same search. Start and end are read from the first and last point, so a record
 * needs at least one point before it is shown.
 */
#include "resultmodel.h"

#include "routereport.h"

// A name equal to the code is dropped: code "P3" with name "P3" gives "P3", not "P3 P3".
QString NamedPoint::text() const {
    return name.isEmpty() || name == code ? code : code + QLatin1Char(' ') + name;
}

QString SearchRecord::text() const {
    QString text = QStringLiteral("项目：%1\n算法：%2\n起点：%3\n终点：%4\n总长度：%5\n"
                                  "路径上的质点：%6 个\n用时：%7 毫秒\n处理质点：%8 个\n")
                       .arg(projectName, algorithm, begin().text(), end().text())
                       .arg(total)
                       .arg(points.size())
                       .arg(milliseconds)
                       .arg(settled);
    if (!directions.isEmpty()) {
        text += QStringLiteral("路线：\n");
        for (qsizetype i = 0; i < directions.size(); ++i)
            text += QStringLiteral("%1. %2\n").arg(i + 1).arg(directions[i]);
        return text;
    }
    text += QStringLiteral("路径：\n");
    // A route has one edge fewer than points, so the last point gets no edge line: three points
    // and two edges give point, edge, point, edge, point. A missing length prints as 0.
    for (size_t i = 0; i < points.size(); ++i) {
        text += points[i].text() + QLatin1Char('\n');
        if (i < size_t(edges.size()))
            text += QStringLiteral("    边 %1，长度 %2\n")
                        .arg(edges[qsizetype(i)])
                        .arg(lengths.value(qsizetype(i)));
    }
    return text;
}

SearchRecord recordOf(const RouteReport& report, const QList<QString>& names) {
    SearchRecord record;
    // value() gives an empty name where `names` is too short, and the point then shows its code
    // alone.
    for (qsizetype i = 0; i < report.points.size(); ++i)
        record.points.push_back({report.points[i], names.value(i)});
    record.edges = report.edges;
    record.lengths = report.lengths;
    record.total = report.total;
    record.directions = report.directions;
    return record;
}

void ResultModel::append(SearchRecord record) {
    const int row = rowCount();
    // Views must hear of the new row before the vector grows; with three records the new one is
    // row 3.
    beginInsertRows({}, row, row);
    m_records.push_back(std::move(record));
    endInsertRows();
}

int ResultModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_records.size());
}

int ResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const SearchRecord& record = m_records[size_t(index.row())];
    // Relies on the enum's order: the columns from Total on hold numbers and are aligned right.
    if (role == Qt::TextAlignmentRole)
        return index.column() >= Total ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (Column(index.column())) {
    case Project:
        return record.projectName;
    case Algorithm:
        return record.algorithm;
    case Begin:
        return record.begin().text();
    case End:
        return record.end().text();
    case Total:
        return record.total;
    case Points:
        return qint64(record.points.size());
    case Time:
        return record.milliseconds;
    case Settled:
        return record.settled;
    case ColumnCount:
        break;
    }
    return {};
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // One title for each column, in the enum's order. The bounds test uses ColumnCount, not this
    // array's length, so a new column needs its title here too.
    static const char* const titles[] = {"项目",   "算法",   "起点",       "终点",
                                         "总长度", "质点数", "用时(毫秒)", "处理质点数"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}
