#pragma once

#include "projectid.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

struct RouteReport;

// A point as a search's result names it: its code and name.
struct NamedPoint {
    QString code;
    QString name;
    // "P3 丙", or the code alone when the point has no name.
    QString text() const;
};

// One search that found its route: what the result panel keeps of it.
struct SearchRecord {
    ProjectId project = ProjectId::User;
    QString projectName;
    QString algorithm;              // the algorithm's caption
    std::vector<NamedPoint> points; // the route from the start point to the end point
    QStringList edges;              // the route's edge codes, in route order
    QList<qint64> lengths;          // each edge's length
    qint64 total = 0;
    qint64 milliseconds = 0;
    qint64 settled = 0; // the points the search settled (reached)
    // On a road network, the route told street by street, one step a line; empty elsewhere.
    QStringList directions;

    const NamedPoint& begin() const { return points.front(); }
    const NamedPoint& end() const { return points.back(); }
    // The whole record as text: its figures, then the route: on a road network its directions,
    // numbered; elsewhere each point of the route with the edge and its length that lead on to
    // the next one.
    QString text() const;
};

// Builds the record of a route read back; `names` gives each route point's name.
SearchRecord recordOf(const RouteReport& report, const QList<QString>& names);

// Every search since the program started, oldest first: project, algorithm, start, end, total,
// points on the route, time, points settled.
class ResultModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Project, Algorithm, Begin, End, Total, Points, Time, Settled, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void append(SearchRecord record);
    const SearchRecord& record(int row) const { return m_records[size_t(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<SearchRecord> m_records;
};
