/*
 * Writes a project to a file and tells the user what was exported. The store-file check comes
 * before the write, and the counts and format are read afterwards only to word the message, so an
 * exception from the check or the write ends the command with no message shown.
 */
#include "exportcommand.h"

#include "commanddialogs.h"
#include "csv.h"
#include "geojson.h"
#include "graphfiles.h"
#include "graphformats.h"
#include "importcommand.h"
#include "projectrows.h"

#include <QFileInfo>

QString exportProjectFile(Database& db, CommandDialogs& dialogs, ProjectId project,
                          const QString& fileName) {
    refuseStoreFile(db, fileName);
    exportProject(db, project, fileName);
    const ProjectCounts counts = countProject(db, project);
    const qint64 oneWays = countOneWayEdges(db, project);
    const GraphFormat format = exportFormatNamedBy(fileName).value_or(GraphFormat::GraphMl);
    QString files = QFileInfo(fileName).fileName();
    switch (format) {
    case GraphFormat::Csv:
        // The added quotes face outwards because the message already wraps the whole of `files` in
        // one pair.
        files += QStringLiteral("”和“") + QFileInfo(csvEdgesFileFor(fileName)).fileName();
        break;
    case GraphFormat::GeoJson:
        files +=
            QStringLiteral("”（线）和“") + QFileInfo(geoJsonPointsFileFor(fileName)).fileName();
        break;
    default:
        break;
    }
    // What a file with one-way edges holds beside them.
    QString directions;
    if (oneWays > 0 && format == GraphFormat::Csv)
        directions = QStringLiteral("；边文件的 oneway 列标出单向边");
    else if (oneWays > 0 && format == GraphFormat::GraphMl)
        directions = QStringLiteral("；文件是有向图，每条双向边写成来回两条边");
    // The last three texts go in through one arg call, so a "%1" within a file name is not taken
    // for a placeholder.
    const QString done =
        QStringLiteral("已将 %1 个质点、%2 条边%3导出到“%4”%5。")
            .arg(counts.points)
            .arg(counts.connectedEdges)
            .arg(oneWays > 0 ? QStringLiteral("（其中 %1 条单向）").arg(oneWays) : QString(), files,
                 directions);
    dialogs.message(done);
    return done;
}
