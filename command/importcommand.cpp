#include "importcommand.h"

#include "bendsplit.h"
#include "commanddialogs.h"
#include "commanderror.h"
#include "commandprogress.h"
#include "database.h"
#include "graphfiles.h"
#include "osm.h"
#include "projectcatalog.h"
#include "projectrows.h"
#include "roaduse.h"

#include <QFileInfo>
#include <algorithm>

namespace {

QString shortName(const QString& fileName) {
    return QFileInfo(fileName).fileName();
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

CountedProgress rowProgress(WorkProgress& progress) {
    return [&progress](qint64 done, qint64 total) { return progress.step(done, total); };
}

} // namespace

// What an import makes of its file: a new project named after it, or the user project replaced.
struct ImportCommand::Plan {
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

void refuseStoreFile(const Database& db, const QString& fileName) {
    if (db.isStoreFile(fileName))
        throw CommandError(QStringLiteral("“%1”是本程序正在使用的数据库文件，"
                                          "不能从它导入，也不能导出到它。请另选一个文件。")
                               .arg(shortName(fileName)));
}

ImportCommand::ImportCommand(Database& db, CommandDialogs& dialogs, ProgressFactory& progress)
    : m_db(db), m_dialogs(dialogs), m_progress(progress) {}

QString ImportCommand::projectNameFor(const QString& fileName) {
    const QString name = fittedProjectName(QFileInfo(fileName).completeBaseName());
    return name.isEmpty() ? fittedProjectName(shortName(fileName)) : name;
}

std::optional<ImportCommand::Target> ImportCommand::askTarget(const QString& fileName) {
    refuseStoreFile(m_db, fileName);
    const std::optional<int> choice =
        m_dialogs.chooseOption(QStringLiteral("如何导入“%1”？").arg(shortName(fileName)),
                               {QStringLiteral("导入为新项目“%1”").arg(projectNameFor(fileName)),
                                QStringLiteral("替换用户项目")},
                               0);
    if (!choice)
        return std::nullopt;
    return *choice == 1 ? Target::UserProject : Target::NewProject;
}

ImportOutcome ImportCommand::run(const QString& fileName, Target target) {
    return target == Target::NewProject ? asProject(fileName) : replaceUserProject(fileName);
}

// Reads a file under a progress labelled with its name; `read` is given the progress.
template <typename Read> auto ImportCommand::readWithProgress(const QString& fileName, Read read) {
    const std::unique_ptr<WorkProgress> progress =
        m_progress.workProgress(QStringLiteral("正在读取“%1”……").arg(shortName(fileName)));
    ImportStage shown = ImportStage::Reading;
    return read([&](ImportStage stage, qint64 done, qint64 total) {
        if (stage != shown) {
            shown = stage;
            progress->setLabel(QStringLiteral("正在排布没有坐标的质点……"));
        }
        return progress->step(done, total);
    });
}

// Reads `fileName` and asks what its graph needs asked before it is stored as `plan` says: which
// roads of an OpenStreetMap file, whether roads are split at their bends, the factor of
// fractional lengths, and otherwise, for a user project replaced, a plain confirmation. The graph
// ready to store (split and its lengths applied), or nothing when the user cancels or declines;
// `readCancelled` tells whether it was the reading that was cancelled.
std::optional<ImportedGraph> ImportCommand::readAndAsk(const QString& fileName, const Plan& plan,
                                                       bool& readCancelled) {
    std::optional<ImportedGraph> read;
    readCancelled = true;
    bool asked = false;
    if (importFormatOf(fileName) == GraphFormat::Osm) {
        const std::optional<OsmRoads> roads =
            readWithProgress(fileName, [&fileName](const ImportProgress& progress) {
                return readRoadFile(fileName, progress);
            });
        if (!roads)
            return std::nullopt;
        readCancelled = false;
        // Which roads: those for driving, walking, or all, the first that keeps any road offered
        // first.
        const QList<RoadUse> uses{RoadUse::Driving, RoadUse::Walking, RoadUse::All};
        QStringList choices;
        int preset = -1;
        for (const RoadUse use : uses) {
            const OsmRoads::Counts counts = roads->count(use);
            if (preset < 0 && counts.edges > 0)
                preset = static_cast<int>(choices.size());
            choices << QStringLiteral("%1：%2 个质点、%3 条边")
                           .arg(roadUseName(use))
                           .arg(counts.points)
                           .arg(counts.edges);
        }
        const std::optional<int> chosen = m_dialogs.confirmWithChoice(
            QStringLiteral(
                "将以“%1”中的道路%2。\n"
                "请选择导入哪些道路（驾车：机动车可走的道路；步行：行人可走的道路和小路；"
                "全部：所有道路和小路），是否继续？")
                .arg(shortName(fileName), plan.target()),
            choices, std::max(preset, 0));
        if (!chosen)
            return std::nullopt;
        read = roads->graph(uses.at(*chosen));
        asked = true;
    } else {
        read = readWithProgress(fileName, [&fileName](const ImportProgress& progress) {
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
        const std::optional<bool> answer = m_dialogs.confirmWithOption(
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
        const std::optional<int> factor = m_dialogs.confirmWithFactor(
            question(points, edges) +
                QStringLiteral("\n\n文件中有的边长不是整数，而边长按整数存储。"
                               "请选择边长的倍数：存储的边长是文件中的值乘以这个倍数"
                               "再四舍五入（预选的倍数使每条边长的误差不超过 0.5%）。"),
            lengthFactors(), suggestedLengthFactor(graph));
        if (!factor)
            return std::nullopt;
        applyLengthFactor(graph, *factor, fileName);
    } else if (!asked && !plan.newProject && !m_dialogs.confirm(question(points, edges))) {
        return std::nullopt;
    }
    if (split)
        splitAtBends(graph);
    return read;
}

ImportOutcome ImportCommand::asProject(const QString& fileName) {
    refuseStoreFile(m_db, fileName);
    ImportOutcome outcome;
    outcome.report = QStringLiteral("“%1”的导入已取消，没有新建项目。").arg(shortName(fileName));
    const Plan plan{true, projectNameFor(fileName), {}};
    bool readCancelled = false;
    const std::optional<ImportedGraph> graph = readAndAsk(fileName, plan, readCancelled);
    if (!graph)
        return outcome;
    {
        const std::unique_ptr<WorkProgress> progress =
            m_progress.workProgress(QStringLiteral("正在导入……"));
        outcome.project = storeImportedAsProject(m_db, *graph, plan.name, rowProgress(*progress));
    }
    if (!outcome.project)
        return outcome;
    outcome.result = ImportOutcome::Result::Imported;
    outcome.report =
        importReport(fileName, *graph, QStringLiteral("，新建项目“%1”").arg(plan.name));
    return outcome;
}

ImportOutcome ImportCommand::replaceUserProject(const QString& fileName) {
    refuseStoreFile(m_db, fileName);
    const QString cancelled = QStringLiteral("导入已取消，用户项目没有改变。");
    ImportOutcome outcome;
    const Plan plan{false, {}, countProject(m_db, ProjectId::User)};
    bool readCancelled = false;
    const std::optional<ImportedGraph> graph = readAndAsk(fileName, plan, readCancelled);
    if (!graph) {
        // A question declined needs no word; a reading stopped does.
        if (readCancelled)
            outcome.report = cancelled;
        return outcome;
    }
    bool stored = false;
    {
        const std::unique_ptr<WorkProgress> progress =
            m_progress.workProgress(QStringLiteral("正在导入……"));
        stored = storeImported(m_db, *graph, rowProgress(*progress));
    }
    if (!stored) {
        outcome.report = cancelled;
        return outcome;
    }
    outcome.result = ImportOutcome::Result::Imported;
    outcome.project = ProjectId::User;
    outcome.report = importReport(fileName, *graph, {});
    return outcome;
}
