// The main window's menu "文件": import, export, and the drawing as a picture.
#include "commanderror.h"
#include "database.h"
#include "dialogs.h"
#include "drawingpicture.h"
#include "exportcommand.h"
#include "filehistory.h"
#include "graphformats.h"
#include "importcommand.h"
#include "projectcatalog.h"
#include "tform1.h"
#include "topologydrawing.h"
#include "topologyview.h"
#include "windowcommands.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// Messages name a file by its last path component alone: "/data/maps/a.csv" becomes "a.csv".
QString shortName(const QString& fileName) {
    return QFileInfo(fileName).fileName();
}

} // namespace

// The folder is remembered before the import starts, so the next dialog opens there even if the
// import is then declined or fails. An empty file name ends the command with nothing remembered.
void TForm1::Import1Click() {
    const QString fileName =
        m_dialogs->openFileName(this, QStringLiteral("导入"), importFileFilter(),
                                FileHistory::lastFolder(FileHistory::Folder::Import));
    if (fileName.isEmpty())
        return;
    FileHistory::rememberFolder(FileHistory::Folder::Import, fileName);
    importChosenFile(fileName);
}

// Shared by the import dialog and the recent entries. It catches nothing itself: an error thrown
// by the command skips the history, the redraw and the report, and reaches the guard around the
// caller.
void TForm1::importChosenFile(const QString& fileName) {
    WindowDialogs dialogs(*m_dialogs, this);
    WindowProgress progress(this);
    ImportCommand command(ADOConnection1, dialogs, progress);
    const std::optional<ImportCommand::Target> target = command.askTarget(fileName);
    if (!target)
        return;
    const ImportOutcome outcome = command.run(fileName, *target);
    if (outcome.result == ImportOutcome::Result::Imported) {
        FileHistory::addRecentImport(fileName);
        // Each case ends in exactly one redraw. Checking RadioButton2 works only while another
        // project is shown, because a radio button that is already checked emits no signal; with
        // the user project on screen the refresh has to be called directly.
        if (*target == ImportCommand::Target::NewProject)
            openProject(*outcome.project);
        else if (project() != ProjectId::User)
            RadioButton2->setChecked(true); // which redraws the user project
        else
            Button3Click();
        // Must follow the redraw, so that the view is fitted to the imported graph and not to the
        // one shown before.
        ScrollBox1->fitGraph();
    }
    // Also reached when the result is not Imported, so a report from such a run is still shown.
    if (!outcome.report.isEmpty())
        m_dialogs->message(this, outcome.report);
}

void TForm1::importFiles(const QStringList& fileNames) {
    WindowDialogs dialogs(*m_dialogs, this);
    WindowProgress progress(this);
    ImportCommand command(ADOConnection1, dialogs, progress);
    QStringList reports;
    // Stays empty when no file is imported, and the project shown is then left as it is.
    std::optional<ProjectId> last;
    for (const QString& fileName : fileNames) {
        QString report;
        // The try block stands inside the loop so that one bad file does not stop the rest. With
        // three files of which the second throws, the third is still imported, its project is the
        // one opened, and the message holds a text for each of the three.
        try {
            const ImportOutcome outcome = command.asProject(fileName);
            report = outcome.report;
            if (outcome.result == ImportOutcome::Result::Imported) {
                FileHistory::addRecentImport(fileName);
                last = outcome.project;
            }
        } catch (const CommandError& error) {
            // Both values go into one arg call, which fills the places in a single pass; a file
            // name that itself contains "%2" is therefore left intact.
            report = QStringLiteral("“%1”没有导入：%2").arg(shortName(fileName), error.message());
        } catch (const std::exception& error) {
            report = QStringLiteral("“%1”没有导入：%2")
                         .arg(shortName(fileName), QString::fromUtf8(error.what()));
        }
        reports << report;
    }
    if (last) {
        // Opening has a guard of its own: if it fails, that error is shown and the reports below
        // still appear.
        guarded([this, last] {
            openProject(*last);
            ScrollBox1->fitGraph();
        });
    }
    if (!reports.isEmpty())
        m_dialogs->message(this, reports.join(QStringLiteral("\n\n")));
}

// Writes the current project as GraphML, CSV or GeoJSON.
void TForm1::Export1Click() {
    const QString fileName =
        m_dialogs->saveFileName(this, QStringLiteral("导出"), exportFileFilter(),
                                proposedExportFile(QStringLiteral("graphml")));
    if (fileName.isEmpty())
        return;
    FileHistory::rememberFolder(FileHistory::Folder::Export, fileName);
    WindowDialogs dialogs(*m_dialogs, this);
    exportProjectFile(ADOConnection1, dialogs, project(), fileName);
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
    // Stands before the switch to full detail and before any writing, so an error here leaves the
    // drawing and the chosen file untouched.
    refuseStoreFile(ADOConnection1, fileName);
    // The picture shows everything at full size, whatever the view leaves out at its scale.
    m_drawing->setFullDetail(true);
    // The destructor switches full detail off on every way out, including an exception from saving
    // the picture.
    struct Restore {
        TopologyDrawing* drawing;
        ~Restore() { drawing->setFullDetail(false); }
    } restore{m_drawing};
    const double scale = saveDrawingPicture(*m_drawing, fileName);
    QString done = QStringLiteral("拓扑图已保存为“%1”。").arg(shortName(fileName));
    // The factor is the inverse of the scale, rounded to one decimal: 0.3 gives 3.33, then 33.3,
    // rounded to 33, and the text reads 1:3.3.
    if (scale < 1)
        done += QStringLiteral("\n图片太大，已按 1:%1 缩小。").arg(std::round(1 / scale * 10) / 10);
    m_dialogs->message(this, done);
}

// Builds the proposal from the project's name, with each unsafe character replaced by an
// underscore: a project "a/b:c" and the suffix "png" give "a_b_c.png" in the last export folder.
QString TForm1::proposedExportFile(const QString& suffix) {
    // The leading :: picks the free function; without it the member projectName(), which takes no
    // arguments, would hide it.
    QString name = ::projectName(ADOConnection1, project());
    // Characters that a file name may not hold on some desktop.
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|]"));
    name.replace(unsafe, QStringLiteral("_"));
    return QDir(FileHistory::lastFolder(FileHistory::Folder::Export))
        .filePath(name + QLatin1Char('.') + suffix);
}

// close() goes through closeEvent, the same path as closing the window by its frame.
void TForm1::Exit1Click() {
    close();
}

// Needs File1 and Export1 to exist already, since the recent imports and a separator are inserted
// before Export1, while the exit entry is appended at the end.
void TForm1::buildFileMenuExtras() {
    RecentImports1 = new QMenu(QStringLiteral("最近导入"), File1);
    RecentImports1->setObjectName(QStringLiteral("RecentImports1"));
    File1->insertMenu(Export1, RecentImports1);
    File1->insertSeparator(Export1);
    // Refilled at each opening, so imports made since the last one are listed.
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
    // Also deletes the old entries, which the menu owns, and their connections with them.
    RecentImports1->clear();
    const QStringList files = FileHistory::recentImports();
    for (int i = 0; i < files.size(); ++i) {
        // A copy that the lambda captures by value, so the entry keeps its path after this
        // function returns.
        const QString file = files.at(i);
        QAction* entry = RecentImports1->addAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(file)));
        entry->setObjectName(QStringLiteral("RecentImport%1").arg(i + 1));
        connect(entry, &QAction::triggered, this, [this, file] {
            guarded([this, file] {
                // A file that has disappeared is dropped from the history and reported, and no
                // import is tried.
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
    // Empties only the stored history; the entries themselves go when the menu is next opened and
    // refilled.
    connect(clear, &QAction::triggered, this, [] { FileHistory::clearRecentImports(); });
}
