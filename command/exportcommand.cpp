#include "exportcommand.h"

#include "commanddialogs.h"
#include "csv.h"
#include "graphfiles.h"
#include "importcommand.h"
#include "projectrows.h"

#include <QFileInfo>

QString exportProjectFile(Database& db, CommandDialogs& dialogs, ProjectId project,
                          const QString& fileName) {
    refuseStoreFile(db, fileName);
    exportProject(db, project, fileName);
    const ProjectCounts counts = countProject(db, project);
    const qint64 oneWays = countOneWayEdges(db, project);
    const bool csv =
        QFileInfo(fileName).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
    QString files = QFileInfo(fileName).fileName();
    if (csv)
        files += QStringLiteral("”和“") + QFileInfo(csvEdgesFileFor(fileName)).fileName();
    // What a file with one-way edges holds beside them.
    QString directions;
    if (oneWays > 0 && csv)
        directions = QStringLiteral("；边文件的 oneway 列标出单向边");
    else if (oneWays > 0 && QFileInfo(fileName).suffix().compare(QLatin1String("graphml"),
                                                                 Qt::CaseInsensitive) == 0)
        directions = QStringLiteral("；文件是有向图，每条双向边写成来回两条边");
    const QString done =
        QStringLiteral("已将 %1 个质点、%2 条边%3导出到“%4”%5。")
            .arg(counts.points)
            .arg(counts.connectedEdges)
            .arg(oneWays > 0 ? QStringLiteral("（其中 %1 条单向）").arg(oneWays) : QString(), files,
                 directions);
    dialogs.message(done);
    return done;
}
