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
    QString files = QFileInfo(fileName).fileName();
    switch (exportFormatNamedBy(fileName).value_or(GraphFormat::GraphMl)) {
    case GraphFormat::Csv:
        files += QStringLiteral("”和“") + QFileInfo(csvEdgesFileFor(fileName)).fileName();
        break;
    case GraphFormat::GeoJson:
        files +=
            QStringLiteral("”（线）和“") + QFileInfo(geoJsonPointsFileFor(fileName)).fileName();
        break;
    default:
        break;
    }
    const QString done = QStringLiteral("已将 %1 个质点、%2 条边导出到“%3”。")
                             .arg(counts.points)
                             .arg(counts.connectedEdges)
                             .arg(files);
    dialogs.message(done);
    return done;
}
