// The main window's menu "文件": import, export, and the drawing as a picture.
#include "commanderror.h"
#include "csv.h"
#include "database.h"
#include "dialogs.h"
#include "drawingpicture.h"
#include "generationprogress.h"
#include "graphfiles.h"
#include "tform1.h"
#include "topologydrawing.h"
#include "topologyview.h"

#include <QFileInfo>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

namespace {

QString shortName(const QString& fileName) {
    return QFileInfo(fileName).fileName();
}

// The store's own files are neither read as a graph nor written over.
void refuseStoreFile(const Database& db, const QString& fileName) {
    if (db.isStoreFile(fileName))
        throw CommandError(QStringLiteral("“%1”是本程序正在使用的数据库文件，"
                                          "不能从它导入，也不能导出到它。请另选一个文件。")
                               .arg(shortName(fileName)));
}

// Reads a file under a progress window labelled with its name; `read` is given the progress.
template <typename Read> auto readWithProgress(QWidget* owner, const QString& fileName, Read read) {
    GenerationProgressDialog progress(owner,
                                      QStringLiteral("正在读取“%1”……").arg(shortName(fileName)));
    const GenerationProgress step = progress.callback();
    ImportStage shown = ImportStage::Reading;
    return read([&](ImportStage stage, qint64 done, qint64 total) {
        if (stage != shown) {
            shown = stage;
            progress.setLabel(QStringLiteral("正在排布没有坐标的质点……"));
        }
        return step(done, total);
    });
}

// Asks whether `graph` read from `fileName` is to replace the user project (holding `now`), with
// the factor for its lengths when they are fractional, which it applies. False when the user
// declines.
bool confirmImport(QWidget* owner, Dialogs& dialogs, const QString& fileName, ImportedGraph& graph,
                   const ProjectCounts& now) {
    const QString question =
        QStringLiteral("将以“%1”中的 %2 个质点、%3 条边替换用户项目现有的 %4 个质点、%5 条边。"
                       "\n是否继续？")
            .arg(shortName(fileName))
            .arg(graph.rows.points.size())
            .arg(graph.rows.edges.size())
            .arg(now.points)
            .arg(now.connectedEdges);
    if (!hasFractionalLengths(graph))
        return dialogs.confirm(owner, question);
    const int preset = suggestedLengthFactor(graph);
    const std::optional<int> factor = dialogs.confirmWithFactor(
        owner,
        question + QStringLiteral("\n\n文件中有的边长不是整数，而边长按整数存储。"
                                  "请选择边长的倍数：存储的边长是文件中的值乘以这个倍数"
                                  "再四舍五入（预选的倍数使每条边长的误差不超过 0.5%）。"),
        lengthFactors(), preset);
    if (!factor)
        return false;
    applyLengthFactor(graph, *factor, fileName);
    return true;
}

// Asks whether the roads of an OpenStreetMap file are to replace the user project (holding
// `now`), and which of them: those for driving, walking, or all, the first that keeps any road
// offered first. Nothing when the user declines.
std::optional<RoadUse> askRoadUse(QWidget* owner, Dialogs& dialogs, const QString& fileName,
                                  const OsmRoads& roads, const ProjectCounts& now) {
    const QList<RoadUse> uses{RoadUse::Driving, RoadUse::Walking, RoadUse::All};
    QStringList choices;
    int preset = -1; // the first use that keeps some road
    for (const RoadUse use : uses) {
        const OsmRoads::Counts counts = roads.count(use);
        if (preset < 0 && counts.edges > 0)
            preset = static_cast<int>(choices.size());
        choices << QStringLiteral("%1：%2 个质点、%3 条边")
                       .arg(roadUseName(use))
                       .arg(counts.points)
                       .arg(counts.edges);
    }
    const QString question =
        QStringLiteral("将以“%1”中的道路替换用户项目现有的 %2 个质点、%3 条边。\n"
                       "请选择导入哪些道路（驾车：机动车可走的道路；步行：行人可走的道路和小路；"
                       "全部：所有道路和小路），是否继续？")
            .arg(shortName(fileName))
            .arg(now.points)
            .arg(now.connectedEdges);
    const std::optional<int> chosen =
        dialogs.confirmWithChoice(owner, question, choices, std::max(preset, 0));
    if (!chosen)
        return std::nullopt;
    return uses.at(*chosen);
}

} // namespace

// Replaces the user project with a graph file's, after the user has confirmed it (for an
// OpenStreetMap file choosing which roads); then shows the user project fitted to the window.
void TForm1::Import1Click() {
    const QString fileName = m_dialogs->openFileName(
        this, QStringLiteral("导入"),
        QStringLiteral("图文件 (*.graphml *.xml *.csv *.geojson *.json *.osm *.pbf);;"
                       "GraphML (*.graphml *.xml);;"
                       "CSV 质点文件（边文件为同名加 _edges） (*.csv);;"
                       "GeoJSON 道路网 (*.geojson *.json);;"
                       "OpenStreetMap (*.osm *.osm.pbf);;所有文件 (*)"));
    if (fileName.isEmpty())
        return;
    refuseStoreFile(ADOConnection1, fileName);
    const QString cancelled = QStringLiteral("导入已取消，用户项目没有改变。");
    const ProjectCounts now = countProject(ADOConnection1, ProjectId::User);
    std::optional<ImportedGraph> read;
    if (importFormatOf(fileName) == GraphFormat::Osm) {
        const std::optional<OsmRoads> roads =
            readWithProgress(this, fileName, [&fileName](const ImportProgress& progress) {
                return readRoadFile(fileName, progress);
            });
        if (!roads) {
            m_dialogs->message(this, cancelled);
            return;
        }
        const std::optional<RoadUse> use = askRoadUse(this, *m_dialogs, fileName, *roads, now);
        if (!use)
            return;
        read = roads->graph(*use);
    } else {
        read = readWithProgress(this, fileName, [&fileName](const ImportProgress& progress) {
            return readGraphFile(fileName, progress);
        });
        if (!read) {
            m_dialogs->message(this, cancelled);
            return;
        }
        if (!confirmImport(this, *m_dialogs, fileName, *read, now))
            return;
    }
    ImportedGraph& graph = *read;
    {
        GenerationProgressDialog progress(this, QStringLiteral("正在导入……"));
        if (!storeImported(ADOConnection1, graph, progress.callback())) {
            m_dialogs->message(this, cancelled);
            return;
        }
    }
    // The user project is shown; checking its button redraws it.
    if (project() != ProjectId::User)
        RadioButton2->setChecked(true);
    else
        Button3Click();
    ScrollBox1->fitGraph();
    QString done = QStringLiteral("已从“%1”导入 %2 个质点、%3 条边。")
                       .arg(shortName(fileName))
                       .arg(graph.rows.points.size())
                       .arg(graph.rows.edges.size());
    const QString remarks = importRemarks(graph);
    if (!remarks.isEmpty())
        done += QStringLiteral("\n") + remarks + QStringLiteral("。");
    m_dialogs->message(this, done);
}

// Writes the current project as GraphML or as CSV.
void TForm1::Export1Click() {
    const QString fileName = m_dialogs->saveFileName(
        this, QStringLiteral("导出"),
        QStringLiteral("GraphML (*.graphml);;CSV 质点文件与边文件 (*.csv)"));
    if (fileName.isEmpty())
        return;
    refuseStoreFile(ADOConnection1, fileName);
    exportProject(ADOConnection1, project(), fileName);
    const ProjectCounts counts = countProject(ADOConnection1, project());
    QString files = shortName(fileName);
    if (QFileInfo(fileName).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        files += QStringLiteral("”和“") + shortName(csvEdgesFileFor(fileName));
    m_dialogs->message(this, QStringLiteral("已将 %1 个质点、%2 条边导出到“%3”。")
                                 .arg(counts.points)
                                 .arg(counts.connectedEdges)
                                 .arg(files));
}

// Saves the drawing as it stands, the route's red lines included, as PNG or SVG.
void TForm1::ExportPicture1Click() {
    const QString fileName =
        m_dialogs->saveFileName(this, QStringLiteral("导出拓扑图图片"),
                                QStringLiteral("PNG 图片 (*.png);;SVG 图片 (*.svg)"));
    if (fileName.isEmpty())
        return;
    refuseStoreFile(ADOConnection1, fileName);
    // The picture shows everything at full size, whatever the view leaves out at its scale.
    m_drawing->setFullDetail(true);
    struct Restore {
        TopologyDrawing* drawing;
        ~Restore() { drawing->setFullDetail(false); }
    } restore{m_drawing};
    const double scale = saveDrawingPicture(*m_drawing, fileName);
    QString done = QStringLiteral("拓扑图已保存为“%1”。").arg(shortName(fileName));
    if (scale < 1)
        done += QStringLiteral("\n图片太大，已按 1:%1 缩小。").arg(std::round(1 / scale * 10) / 10);
    m_dialogs->message(this, done);
}
