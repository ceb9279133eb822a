// The main window's menu "项目": projects made, opened, renamed, copied and removed beside the
// user and demonstration projects, and the window's title naming the project shown.
#include "canvaseditor.h"
#include "projectcatalog.h"
#include "projectcommands.h"
#include "tform1.h"
#include "topologyview.h"
#include "windowcommands.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QUndoStack>

// Expects "文件" to be in the menu bar already, and fills the members Project1 to DeleteProject1.
void TForm1::buildProjectMenu() {
    Project1 = new QMenu(QStringLiteral("项目"), MainMenu1);
    Project1->setObjectName(QStringLiteral("Project1"));
    // Right after "文件", whatever menus follow it.
    const QList<QAction*> menus = MainMenu1->actions();
    // insertMenu places a menu before a given action, so the one after "文件" is looked up: with
    // "文件" at 0 that is index 1. When "文件" is last, or not found (-1), the menu is appended.
    const qsizetype file = menus.indexOf(File1->menuAction());
    if (file >= 0 && file + 1 < menus.size())
        MainMenu1->insertMenu(menus.at(file + 1), Project1);
    else
        MainMenu1->addMenu(Project1);

    // One lambda serves all five items: the handler's member pointer is captured by value and run
    // through `guarded` at each click.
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

// The title is joined from the parts that apply: the base title, the project unless it is built
// in, and the database unless its file has the default name. Built-in projects can be neither
// renamed nor deleted, so those items are disabled for them.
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
        // A button already checked emits nothing when it is checked again, so in that case the
        // redraw is called directly.
        if (button->isChecked())
            Button3Click();
        else
            button->setChecked(true); // its command shows the project
        return;
    }
    // The place must be kept while project() still names the project being left; the next line
    // changes the id.
    ScrollBox1->keepPlace(project().value());
    m_dprid = QString::number(dprid.value());
    // The steps on the stack were made in the project being left and must not be undone in the one
    // being opened.
    m_canvas->undoStack()->clear();
    // Neither radio button stands for this project.
    for (QRadioButton* button : {RadioButton1, RadioButton2}) {
        // An auto-exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for the change and then put back.
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
    projectShown();
    Button3Click();
    ScrollBox1->restorePlace(project().value());
}

void TForm1::NewProject1Click() {
    WindowDialogs dialogs(*m_dialogs, this);
    if (const std::optional<ProjectId> made = ProjectCommands(ADOConnection1, dialogs).create())
        openProject(*made);
}

void TForm1::OpenProject1Click() {
    WindowDialogs dialogs(*m_dialogs, this);
    // Nothing chosen leaves the present project open.
    if (const std::optional<ProjectId> chosen =
            ProjectCommands(ADOConnection1, dialogs).choose(project()))
        openProject(*chosen);
}

void TForm1::RenameProject1Click() {
    WindowDialogs dialogs(*m_dialogs, this);
    if (ProjectCommands(ADOConnection1, dialogs).rename(project()))
        projectShown();
}

void TForm1::CopyProject1Click() {
    WindowDialogs dialogs(*m_dialogs, this);
    openProject(ProjectCommands(ADOConnection1, dialogs).copy(project()));
}

void TForm1::DeleteProject1Click() {
    WindowDialogs dialogs(*m_dialogs, this);
    // Remembered first, because project() names another project after openProject.
    const ProjectId removed = project();
    if (ProjectCommands(ADOConnection1, dialogs).remove(removed)) {
        openProject(ProjectId::User);
        // Done after the switch, so that a place kept on leaving the project goes too.
        ScrollBox1->forgetPlace(removed.value());
    }
}
