// The main window's menu "文件": import, export, and the drawing as a picture.
#include "bendsplit.h"
#include "commanderror.h"
#include "csv.h"
#include "database.h"
#include "dialogs.h"
#include "drawingpicture.h"
#include "filehistory.h"
#include "generationprogress.h"
#include "graphfiles.h"
#include "graphformats.h"
#include "osm.h"
#include "projectcatalog.h"
#include "roaduse.h"
#include "tform1.h"
#include "topologydrawing.h"
#include "topologyview.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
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

// A new project is named after its file, shortened when the file's name is too long for a project.
QString projectNameFor(const QString& fileName) {
    const QString name = fittedProjectName(QFileInfo(fileName).completeBaseName());
    return name.isEmpty() ? fittedProjectName(shortName(fileName)) : name;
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

// What an import makes of its file: a new project named after it, or the user project replaced.
struct ImportPlan {
    bool newProject = true;
    QString name;           // of the new project
    ProjectCounts replaced; // what the user project holds, when it is replaced

    // What the import does, as the questions say it: "新建项目“…”" or "替换用户项目现有的 …".
    QString target() const {
        if (newProject)
            return QStringLiteral("新建项目“%1”").arg(name);
        return QStringLiteral("替换用户项目现有的 %1 个质点、%2 条边")
            .arg(replaced.points)
            .arg(replaced.connectedEdges);
    }
};

// Asks which roads of an OpenStreetMap file are imported: those for driving, walking, or all,
// the first that keeps any road offered first. Nothing when the user declines.
std::optional<RoadUse> askRoadUse(QWidget* owner, Dialogs& dialogs, const QString& fileName,
                                  const OsmRoads& roads, const ImportPlan& plan) {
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
        QStringLiteral("将以“%1”中的道路%2。\n"
                       "请选择导入哪些道路（驾车：机动车可走的道路；步行：行人可走的道路和小路；"
                       "全部：所有道路和小路），是否继续？")
            .arg(shortName(fileName), plan.target());
    const std::optional<int> chosen =
        dialogs.confirmWithChoice(owner, question, choices, std::max(preset, 0));
    if (!chosen)
        return std::nullopt;
    return uses.at(*chosen);
}

// Reads `fileName` and asks what its graph needs asked before it is stored as `plan` says: which
// roads of an OpenStreetMap file, whether roads are split at their bends, the factor of
// fractional lengths, and otherwise, for a user project replaced, a plain confirmation. The graph
// ready to store (split and its lengths applied), or nothing when the user cancels or declines;
// `readCancelled` tells whether it was the reading that was cancelled.
std::optional<ImportedGraph> readAndAsk(QWidget* owner, Dialogs& dialogs, const QString& fileName,
                                        const ImportPlan& plan, bool& readCancelled) {
    std::optional<ImportedGraph> read;
    readCancelled = true;
    bool asked = false;
    if (importFormatOf(fileName) == GraphFormat::Osm) {
        const std::optional<OsmRoads> roads =
            readWithProgress(owner, fileName, [&fileName](const ImportProgress& progress) {
                return readRoadFile(fileName, progress);
            });
        if (!roads)
            return std::nullopt;
        readCancelled = false;
        const std::optional<RoadUse> use = askRoadUse(owner, dialogs, fileName, *roads, plan);
        if (!use)
            return std::nullopt;
        read = roads->graph(*use);
        asked = true;
    } else {
        read = readWithProgress(owner, fileName, [&fileName](const ImportProgress& progress) {
            return readGraphFile(fileName, progress);
        });
        if (!read)
            return std::nullopt;
    }
    readCancelled = false;
    ImportedGraph& graph = *read;
    const auto question = [&](qsizetype points, qsizetype edges) {
        return QStringLiteral("将以“%1”中的 %2 个质点、%3 条边%4。\n是否继续？")
            .arg(shortName(fileName))
            .arg(points)
            .arg(edges)
            .arg(plan.target());
    };
    // Roads that bend may be split at every bend, so that a route can start or end there.
    bool split = false;
    qsizetype points = static_cast<qsizetype>(graph.rows.points.size());
    qsizetype edges = static_cast<qsizetype>(graph.rows.edges.size());
    if (!asked && hasBends(graph)) {
        const BendSplitCounts counts = bendSplitCounts(graph);
        const std::optional<bool> answer = dialogs.confirmWithOption(
            owner,
            QStringLiteral("“%1”中的道路有折点。\n按路口导入：%2 个质点、%3 条边，"
                           "道路沿折点画出；\n每个折点都作为质点：%4 个质点、%5 条边，"
                           "路线可以从道路上的任一折点开始或结束。\n"
                           "导入后将%6。是否继续？")
                .arg(shortName(fileName))
                .arg(counts.points)
                .arg(counts.edges)
                .arg(counts.splitPoints)
                .arg(counts.splitEdges)
                .arg(plan.target()),
            QStringLiteral("每个折点都作为质点"));
        if (!answer)
            return std::nullopt;
        asked = true;
        split = *answer;
        if (split) {
            points = counts.splitPoints;
            edges = counts.splitEdges;
        }
    }
    if (hasFractionalLengths(graph)) {
        const std::optional<int> factor = dialogs.confirmWithFactor(
            owner,
            question(points, edges) +
                QStringLiteral("\n\n文件中有的边长不是整数，而边长按整数存储。"
                               "请选择边长的倍数：存储的边长是文件中的值乘以这个倍数"
                               "再四舍五入（预选的倍数使每条边长的误差不超过 0.5%）。"),
            lengthFactors(), suggestedLengthFactor(graph));
        if (!factor)
            return std::nullopt;
        applyLengthFactor(graph, *factor, fileName);
    } else if (!asked && !plan.newProject && !dialogs.confirm(owner, question(points, edges))) {
        return std::nullopt;
    }
    if (split)
        splitAtBends(graph);
    return read;
}

// The message after an import: what was stored, and what the file held that was left out.
QString importReport(const QString& fileName, const ImportedGraph& graph, const QString& made) {
    QString report = QStringLiteral("已从“%1”导入 %2 个质点、%3 条边%4。")
                         .arg(shortName(fileName))
                         .arg(graph.rows.points.size())
                         .arg(graph.rows.edges.size())
                         .arg(made);
    const QString remarks = importRemarks(graph);
    if (!remarks.isEmpty())
        report += QStringLiteral("\n") + remarks + QStringLiteral("。");
    return report;
}

} // namespace

void TForm1::Import1Click() {
    const QString fileName =
        m_dialogs->openFileName(this, QStringLiteral("导入"), importFileFilter(),
                                FileHistory::lastFolder(FileHistory::Folder::Import));
    if (fileName.isEmpty())
        return;
    FileHistory::rememberFolder(FileHistory::Folder::Import, fileName);
    importChosenFile(fileName);
}

void TForm1::importChosenFile(const QString& fileName) {
    refuseStoreFile(ADOConnection1, fileName);
    const std::optional<int> choice =
        m_dialogs->chooseOption(this, QStringLiteral("如何导入“%1”？").arg(shortName(fileName)),
                                {QStringLiteral("导入为新项目“%1”").arg(projectNameFor(fileName)),
                                 QStringLiteral("替换用户项目")},
                                0);
    if (!choice)
        return;
    if (*choice == 1) {
        replaceUserProject(fileName);
        return;
    }
    QString report;
    const std::optional<ProjectId> made = importAsProject(fileName, report);
    if (made) {
        openProject(*made);
        ScrollBox1->fitGraph();
    }
    m_dialogs->message(this, report);
}

std::optional<ProjectId> TForm1::importAsProject(const QString& fileName, QString& report) {
    refuseStoreFile(ADOConnection1, fileName);
    report = QStringLiteral("“%1”的导入已取消，没有新建项目。").arg(shortName(fileName));
    const ImportPlan plan{true, projectNameFor(fileName), {}};
    bool readCancelled = false;
    const std::optional<ImportedGraph> graph =
        readAndAsk(this, *m_dialogs, fileName, plan, readCancelled);
    if (!graph)
        return std::nullopt;
    std::optional<ProjectId> made;
    {
        GenerationProgressDialog progress(this, QStringLiteral("正在导入……"));
        made = storeImportedAsProject(ADOConnection1, *graph, plan.name, progress.callback());
    }
    if (!made)
        return std::nullopt;
    FileHistory::addRecentImport(fileName);
    report = importReport(fileName, *graph, QStringLiteral("，新建项目“%1”").arg(plan.name));
    return made;
}

void TForm1::importFiles(const QStringList& fileNames) {
    QStringList reports;
    std::optional<ProjectId> last;
    for (const QString& fileName : fileNames) {
        QString report;
        try {
            if (const std::optional<ProjectId> made = importAsProject(fileName, report))
                last = made;
        } catch (const CommandError& error) {
            report = QStringLiteral("“%1”没有导入：%2").arg(shortName(fileName), error.message());
        } catch (const std::exception& error) {
            report = QStringLiteral("“%1”没有导入：%2")
                         .arg(shortName(fileName), QString::fromUtf8(error.what()));
        }
        reports << report;
    }
    if (last) {
        guarded([this, last] {
            openProject(*last);
            ScrollBox1->fitGraph();
        });
    }
    if (!reports.isEmpty())
        m_dialogs->message(this, reports.join(QStringLiteral("\n\n")));
}

// Replaces the user project with a graph file's, after the user has confirmed it; then shows the
// user project fitted to the window.
void TForm1::replaceUserProject(const QString& fileName) {
    const QString cancelled = QStringLiteral("导入已取消，用户项目没有改变。");
    const ImportPlan plan{false, {}, countProject(ADOConnection1, ProjectId::User)};
    bool readCancelled = false;
    const std::optional<ImportedGraph> graph =
        readAndAsk(this, *m_dialogs, fileName, plan, readCancelled);
    if (!graph) {
        if (readCancelled)
            m_dialogs->message(this, cancelled);
        return;
    }
    {
        GenerationProgressDialog progress(this, QStringLiteral("正在导入……"));
        if (!storeImported(ADOConnection1, *graph, progress.callback())) {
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
    FileHistory::addRecentImport(fileName);
    m_dialogs->message(this, importReport(fileName, *graph, {}));
}

// Writes the current project as GraphML, CSV or GeoJSON.
void TForm1::Export1Click() {
    const QString fileName =
        m_dialogs->saveFileName(this, QStringLiteral("导出"), exportFileFilter(),
                                proposedExportFile(QStringLiteral("graphml")));
    if (fileName.isEmpty())
        return;
    FileHistory::rememberFolder(FileHistory::Folder::Export, fileName);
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
                                QStringLiteral("PNG 图片 (*.png);;SVG 图片 (*.svg)"),
                                proposedExportFile(QStringLiteral("png")));
    if (fileName.isEmpty())
        return;
    FileHistory::rememberFolder(FileHistory::Folder::Export, fileName);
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

QString TForm1::proposedExportFile(const QString& suffix) {
    QString name = ::projectName(ADOConnection1, project());
    // Characters that a file name may not hold on some desktop.
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|]"));
    name.replace(unsafe, QStringLiteral("_"));
    return QDir(FileHistory::lastFolder(FileHistory::Folder::Export))
        .filePath(name + QLatin1Char('.') + suffix);
}

void TForm1::Exit1Click() {
    close();
}

void TForm1::buildFileMenuExtras() {
    RecentImports1 = new QMenu(QStringLiteral("最近导入"), File1);
    RecentImports1->setObjectName(QStringLiteral("RecentImports1"));
    File1->insertMenu(Export1, RecentImports1);
    File1->insertSeparator(Export1);
    connect(RecentImports1, &QMenu::aboutToShow, this, &TForm1::fillRecentImports);
    fillRecentImports();
    File1->addSeparator();
    Exit1 = File1->addAction(QStringLiteral("退出"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(Exit1, &QAction::triggered, this, [this] { guarded(&TForm1::Exit1Click); });
}

// One entry a file, newest first, then one that empties the list.
void TForm1::fillRecentImports() {
    RecentImports1->clear();
    const QStringList files = FileHistory::recentImports();
    for (int i = 0; i < files.size(); ++i) {
        const QString file = files.at(i);
        QAction* entry = RecentImports1->addAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(file)));
        entry->setObjectName(QStringLiteral("RecentImport%1").arg(i + 1));
        connect(entry, &QAction::triggered, this, [this, file] {
            guarded([this, file] {
                if (!QFileInfo::exists(file)) {
                    FileHistory::removeRecentImport(file);
                    m_dialogs->message(this,
                                       QStringLiteral("“%1”已不存在，已从最近导入的列表中去掉。")
                                           .arg(QDir::toNativeSeparators(file)));
                    return;
                }
                importChosenFile(file);
            });
        });
    }
    if (files.isEmpty())
        RecentImports1->addAction(QStringLiteral("（无）"))->setEnabled(false);
    RecentImports1->addSeparator();
    QAction* clear = RecentImports1->addAction(QStringLiteral("清除列表"));
    clear->setObjectName(QStringLiteral("ClearRecentImports1"));
    clear->setEnabled(!files.isEmpty());
    connect(clear, &QAction::triggered, this, [] { FileHistory::clearRecentImports(); });
}
