// The main window's menu "项目": projects made, opened, renamed, copied and removed beside the
// user and demonstration projects, and the window's title naming the project shown.
#include "canvaseditor.h"
#include "commanderror.h"
#include "dialogs.h"
#include "projectcatalog.h"
#include "tform1.h"
#include "topologyview.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QUndoStack>

void TForm1::buildProjectMenu() {
    Project1 = new QMenu(QStringLiteral("项目"), MainMenu1);
    Project1->setObjectName(QStringLiteral("Project1"));
    // Right after "文件", whatever menus follow it.
    const QList<QAction*> menus = MainMenu1->actions();
    const qsizetype file = menus.indexOf(File1->menuAction());
    if (file >= 0 && file + 1 < menus.size())
        MainMenu1->insertMenu(menus.at(file + 1), Project1);
    else
        MainMenu1->addMenu(Project1);

    const auto item = [this](const char* name, const QString& caption, void (TForm1::*handler)()) {
        QAction* action = Project1->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, handler] { guarded(handler); });
        return action;
    };
    NewProject1 = item("NewProject1", QStringLiteral("新建项目…"), &TForm1::NewProject1Click);
    OpenProject1 = item("OpenProject1", QStringLiteral("打开项目…"), &TForm1::OpenProject1Click);
    Project1->addSeparator();
    RenameProject1 =
        item("RenameProject1", QStringLiteral("重命名…"), &TForm1::RenameProject1Click);
    CopyProject1 = item("CopyProject1", QStringLiteral("复制为新项目"), &TForm1::CopyProject1Click);
    DeleteProject1 =
        item("DeleteProject1", QStringLiteral("删除项目…"), &TForm1::DeleteProject1Click);
}

void TForm1::projectShown() {
    const bool builtIn = isBuiltInProject(project());
    QStringList title{m_baseTitle};
    if (!builtIn)
        title << QStringLiteral("项目“%1”").arg(::projectName(ADOConnection1, project()));
    if (ADOConnection1.fileName() != QString::fromLatin1(Database::DefaultFileName))
        title << QStringLiteral("数据库 %1").arg(ADOConnection1.shownName());
    setWindowTitle(title.join(QStringLiteral(" - ")));
    RenameProject1->setEnabled(!builtIn);
    DeleteProject1->setEnabled(!builtIn);
}

void TForm1::openProject(ProjectId dprid) {
    if (isBuiltInProject(dprid)) {
        QRadioButton* button = dprid == ProjectId::User ? RadioButton2 : RadioButton1;
        if (button->isChecked())
            Button3Click();
        else
            button->setChecked(true); // its command shows the project
        return;
    }
    ScrollBox1->actualSize();
    m_dprid = QString::number(dprid.value());
    m_canvas->undoStack()->clear();
    // Neither radio button stands for this project.
    for (QRadioButton* button : {RadioButton1, RadioButton2}) {
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
    projectShown();
    Button3Click();
}

std::optional<QString> TForm1::askProjectName(const QString& caption, const QString& prompt,
                                              QString offered) {
    // A name refused is told and offered again as typed, until one is taken or the user cancels.
    while (true) {
        const std::optional<QString> typed = m_dialogs->inputText(this, caption, prompt, offered);
        if (!typed)
            return std::nullopt;
        try {
            return checkedProjectName(*typed);
        } catch (const CommandError& error) {
            showError(error.message());
            offered = *typed;
        }
    }
}

void TForm1::NewProject1Click() {
    const std::optional<QString> name = askProjectName(
        QStringLiteral("新建项目"), QStringLiteral("新项目的名称："), QStringLiteral("新项目"));
    if (!name)
        return;
    openProject(createProject(ADOConnection1, *name));
}

void TForm1::OpenProject1Click() {
    const std::optional<ProjectId> chosen =
        m_dialogs->chooseProject(this, listProjects(ADOConnection1), project());
    if (chosen && *chosen != project())
        openProject(*chosen);
}

void TForm1::RenameProject1Click() {
    const std::optional<QString> name =
        askProjectName(QStringLiteral("重命名项目"), QStringLiteral("项目的新名称："),
                       ::projectName(ADOConnection1, project()));
    if (!name)
        return;
    renameProject(ADOConnection1, project(), *name);
    projectShown();
}

void TForm1::CopyProject1Click() {
    const QString name =
        fittedProjectName(::projectName(ADOConnection1, project()), QStringLiteral(" 副本"));
    openProject(copyProject(ADOConnection1, project(), name));
}

void TForm1::DeleteProject1Click() {
    const ProjectId doomed = project();
    if (isBuiltInProject(doomed)) {
        deleteProject(ADOConnection1, doomed); // refused, with the reason
        return;
    }
    const ProjectCounts counts = countProject(ADOConnection1, doomed);
    if (!m_dialogs->confirm(this, QStringLiteral("删除项目“%1”和它的 %2 个质点、%3 条边？"
                                                 "\n删除后不能撤销。")
                                      .arg(::projectName(ADOConnection1, doomed))
                                      .arg(counts.points)
                                      .arg(counts.connectedEdges)))
        return;
    deleteProject(ADOConnection1, doomed);
    openProject(ProjectId::User);
}
