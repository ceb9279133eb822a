// The main window's menus "编辑", "视图" and "帮助", the dock of search results and the status bar.
#include "besidemainwindow.h"
#include "canvaseditor.h"
#include "commanderror.h"
#include "dialogs.h"
#include "dockroom.h"
#include "engineversion.h"
#include "findpointdialog.h"
#include "graphedits.h"
#include "osm.h"
#include "projectcatalog.h"
#include "projectrows.h"
#include "resultmodel.h"
#include "resultpanel.h"
#include "routereport.h"
#include "storeerror.h"
#include "tform1.h"
#include "topologydrawing.h"
#include "topologyview.h"
#include "windowsettings.h"
#include "windowstatusbar.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QUndoStack>
#include <boost/version.hpp>

namespace {

// The action belongs to the menu, and the object name is what lets it be found later with
// findChild. An empty `keys` leaves the item without a shortcut. With a window-wide context the
// keys work while any widget of the active window has the focus, not just while the menu is open.
QAction* addItem(QMenu* menu, const char* name, const QString& caption,
                 const QList<QKeySequence>& keys = {}) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

// `keys` followed by the desktop's own bindings of `standard` that are not among them.
QList<QKeySequence> withStandard(QList<QKeySequence> keys, QKeySequence::StandardKey standard) {
    // Walks the desktop's bindings in their own order and appends the new ones, so the first of
    // `keys` stays the primary shortcut, the one the menu displays. Where the desktop also binds
    // Ctrl+Y to redo, the list still holds it once; the same sequence twice on one action gains
    // nothing.
    for (const QKeySequence& binding : QKeySequence::keyBindings(standard))
        if (!keys.contains(binding))
            keys << binding;
    return keys;
}

QString boostVersion() {
    // BOOST_VERSION packs major * 100000 + minor * 100 + patch into one integer. For 107400 the
    // three divisions give 1, then 1074 % 1000 = 74, then 0, so the text is "1.74.0".
    return QStringLiteral("%1.%2.%3")
        .arg(BOOST_VERSION / 100000)
        .arg(BOOST_VERSION / 100 % 1000)
        .arg(BOOST_VERSION % 100);
}

} // namespace

// Needs the canvas, the drawing, the status bar, the scroll box and the menu bar to exist already.
// The result panel has to come before buildViewMenu, which takes the panel's toggle action into
// its menu.
void TForm1::buildWorkspace() {
    m_results = new ResultModel(this);
    m_resultPanel = new ResultPanel(*m_results, this);
    // Under the drawing, whose width shows every column; beside it the window would grow past
    // most screens.
    addDock(Qt::BottomDockWidgetArea, m_resultPanel);
    m_resultPanel->hide();
    // Every exception is turned into a shown message here, because Qt does not support exceptions
    // that leave a slot through its signal code.
    connect(m_resultPanel, &ResultPanel::recordChosen, this, [this](int row) {
        try {
            showRecordedRoute(row);
        } catch (const CommandError& error) {
            showError(error.message());
        } catch (const std::exception& error) {
            showError(QString::fromUtf8(error.what()));
        }
    });

    buildEditMenu();
    buildViewMenu();
    buildHelpMenu();

    m_status->watch(*ScrollBox1, *m_drawing);
    // The counts and the name in the status bar follow both a redraw and an edit on the canvas.
    // Neither signal has to fire at start, hence the direct call after the connections.
    connect(this, &TForm1::refreshed, this, &TForm1::showProjectStatus);
    connect(m_canvas, &CanvasEditor::edited, this, &TForm1::showProjectStatus);
    showProjectStatus();
}

void TForm1::buildEditMenu() {
    Edit1 = MainMenu1->addMenu(QStringLiteral("编辑"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Ctrl+Z and Ctrl+Y (and the desktop's own keys for both) anywhere in the window, each named
    // after the step it takes, as the undo stack names it.
    QAction* undo =
        addItem(Edit1, "UndoAction", QStringLiteral("撤销"), withStandard({}, QKeySequence::Undo));
    QAction* redo = addItem(Edit1, "RedoAction", QStringLiteral("重做"),
                            withStandard({QKeySequence(Qt::CTRL | Qt::Key_Y)}, QKeySequence::Redo));
    QUndoStack* stack = m_canvas->undoStack();
    // Builds the slot for one action. Action and verb are captured by value, since the slot
    // outlives this function. An empty step, sent when nothing is left to undo, gives the bare
    // verb; a step "X" gives "撤销 X".
    const auto named = [](QAction* action, const QString& verb) {
        return [action, verb](const QString& step) {
            action->setText(step.isEmpty() ? verb : verb + QLatin1Char(' ') + step);
        };
    };
    connect(stack, &QUndoStack::undoTextChanged, undo, named(undo, QStringLiteral("撤销")));
    connect(stack, &QUndoStack::redoTextChanged, redo, named(redo, QStringLiteral("重做")));
    connect(undo, &QAction::triggered, m_canvas, &CanvasEditor::undo);
    connect(redo, &QAction::triggered, m_canvas, &CanvasEditor::redo);
    // The stack's signals report changes only, so the state at this moment is copied by hand;
    // without it both items would be enabled over an empty stack until the first edit.
    undo->setEnabled(stack->canUndo());
    redo->setEnabled(stack->canRedo());
    connect(stack, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(stack, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    Edit1->addSeparator();
    QAction* remove = addItem(Edit1, "Delete1", QStringLiteral("删除"), {QKeySequence::Delete});
    QAction* find =
        addItem(Edit1, "Find1", QStringLiteral("查找质点…"), {QKeySequence(Qt::CTRL | Qt::Key_F)});
    connect(remove, &QAction::triggered, this, [this] { guarded(&TForm1::Delete1Click); });
    connect(find, &QAction::triggered, this, [this] { guarded(&TForm1::Find1Click); });
}

void TForm1::buildViewMenu() {
    View1 = MainMenu1->addMenu(QStringLiteral("视图"));
    View1->setObjectName(QStringLiteral("View1"));
    // Two keys for one command: where the plus sign is typed as Shift and "=", Ctrl+= lets the
    // user zoom in without Shift.
    QAction* zoomIn =
        addItem(View1, "ZoomIn1", QStringLiteral("放大"),
                {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    QAction* zoomOut = addItem(View1, "ZoomOut1", QStringLiteral("缩小"),
                               {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    // Ctrl+0 fits the drawing to the canvas wherever the focus is.
    QAction* fit = addItem(View1, "FitAction", QStringLiteral("适合窗口"),
                           {QKeySequence(Qt::CTRL | Qt::Key_0)});
    connect(zoomIn, &QAction::triggered, ScrollBox1,
            [this] { ScrollBox1->zoomAtKeyboard(TopologyView::ZoomStep); });
    // The reciprocal of the argument for zooming in, so both directions follow the one constant.
    connect(zoomOut, &QAction::triggered, ScrollBox1,
            [this] { ScrollBox1->zoomAtKeyboard(1 / TopologyView::ZoomStep); });
    QAction* actual = addItem(View1, "ActualSize1", QStringLiteral("实际大小"),
                              {QKeySequence(Qt::CTRL | Qt::Key_1)});
    connect(fit, &QAction::triggered, ScrollBox1, &TopologyView::fitGraph);
    connect(actual, &QAction::triggered, ScrollBox1, &TopologyView::actualSize);
    View1->addSeparator();
    // The same switch as the panel's box: either one sets the other.
    QAction* labels = addItem(View1, "ShowLabels1", QStringLiteral("显示标签"));
    labels->setCheckable(true);
    // Taken from the box before the two are connected, so the box decides the first state and no
    // signal is sent back to it.
    labels->setChecked(CheckBox1->isChecked());
    // The pair of connections cannot loop: `toggled` is emitted only when the state really
    // changes, so the second setChecked finds its value already set and the chain ends.
    connect(labels, &QAction::toggled, CheckBox1, &QCheckBox::setChecked);
    connect(CheckBox1, &QCheckBox::toggled, labels, &QAction::setChecked);
    // QDockWidget supplies this action and keeps its check mark in step with the panel's
    // visibility, also when the user closes the panel by its own button. Only the name and the
    // caption are set here.
    QAction* results = m_resultPanel->toggleViewAction();
    results->setObjectName(QStringLiteral("Results1"));
    results->setText(QStringLiteral("求解结果"));
    View1->addAction(results);
}

void TForm1::buildHelpMenu() {
    Help1 = MainMenu1->addMenu(QStringLiteral("帮助"));
    Help1->setObjectName(QStringLiteral("Help1"));
    QAction* instructions =
        addItem(Help1, "Instructions1", QStringLiteral("说明"), {QKeySequence(Qt::Key_F1)});
    QAction* about = addItem(Help1, "About1", QStringLiteral("关于"));
    connect(instructions, &QAction::triggered, this, [this] { guarded(&TForm1::Button1Click); });
    connect(about, &QAction::triggered, this, [this] { guarded(&TForm1::About1Click); });
}

// The shortcut is valid in the whole window, so the key arrives here whichever widget has the
// focus, and the focus has to be examined before anything is deleted.
void TForm1::Delete1Click() {
    // Delete in the result panel's table is not meant for the drawing.
    if (QWidget* focus = focusWidget(); focus && m_resultPanel->isAncestorOf(focus))
        return;
    ScrollBox1->deleteSelection();
}

// The dialog is made at the first call and reused afterwards. Its connections sit inside that
// branch so that they are made once; repeated on each call, one chosen point would be handled
// several times.
void TForm1::Find1Click() {
    if (!m_find) {
        // The search the dialog calls back. It asks for project() at each call instead of
        // capturing an id, so it follows a change of project. A store error is shown and answered
        // with an empty list, which keeps the exception out of the dialog's code.
        m_find = new FindPointDialog(
            [this](const QString& text) {
                try {
                    return findPointsMatching(ADOConnection1, project(), text,
                                              FindPointDialog::Limit);
                } catch (const StoreError& error) {
                    showError(error.message());
                    return std::vector<PointMatch>{};
                }
            },
            this);
        connect(m_find, &FindPointDialog::pointChosen, this, &TForm1::showPoint);
        connect(m_find, &FindPointDialog::beginChosen, this,
                [this](const QString& code) { m_canvas->setFlag(code, EndFlag::Begin); });
        connect(m_find, &FindPointDialog::endChosen, this,
                [this](const QString& code) { m_canvas->setFlag(code, EndFlag::End); });
        // The matches are always the project shown's.
        connect(this, &TForm1::refreshed, m_find, [this] {
            // A hidden dialog is not searched again on each redraw; it catches up when the command
            // opens it, in the other branch below.
            if (m_find->isVisible())
                m_find->search();
        });
        // Beside the window, clear of the canvas's middle where the point found is shown.
        showBesideMainWindow(*m_find, *this);
    } else {
        m_find->search(); // the project may have changed since
    }
    // show() alone does nothing for a dialog that is open but covered, so it is also raised and
    // activated. The old text is selected so that typing replaces it.
    m_find->show();
    m_find->raise();
    m_find->activateWindow();
    m_find->textBox()->setFocus();
    m_find->textBox()->selectAll();
}

// Null until the find command has run for the first time.
FindPointDialog* TForm1::findDialog() const {
    return m_find;
}

// The place comes from the drawing and not from the store, so a point that is stored but not yet
// drawn has none. The user is then asked to refresh, and neither the view nor the selection
// changes.
void TForm1::showPoint(const QString& code) {
    const std::optional<QPoint> at = m_drawing->pointPosition(code);
    if (!at) {
        m_status->showMessage(
            QStringLiteral("质点 %1 没有画在拓扑图上，请先刷新拓扑图。").arg(code), 5000);
        return;
    }
    ScrollBox1->centerOn(*at);
    ScrollBox1->select(code);
    m_status->refresh();
}

void TForm1::About1Click() {
    // All eight values go into one arg() call, which fills the places in a single pass. Chained
    // calls would scan text already inserted, and a "%4" inside a database's name would then be
    // taken for a place to fill.
    const QString text =
        QStringLiteral("%1\n\n数据库：%2\n\n用到的程序库：\n"
                       "Qt %3（Core、Gui、Widgets、Sql、Svg），GNU LGPL 3\n"
                       "SQLite %4，公有领域（public domain）\n"
                       "libpq %5（PostgreSQL 客户端库），PostgreSQL License\n"
                       "Boost %6（Graph、Geometry），Boost Software License 1.0\n"
                       "libosmium %7，Boost Software License 1.0\n"
                       "protozero %8，BSD 2-Clause License")
            .arg(m_baseTitle, storeEngine(ADOConnection1), QString::fromLatin1(qVersion()),
                 engineVersion(), serverClientVersion(), boostVersion(), osmiumVersion(),
                 protozeroVersion());
    m_dialogs->message(this, text);
}

// Falls back to the project's number when the name is empty or the store fails: number 7 gives "项目
// 7". As a StoreError ends here, showProjectStatus can call this even from its own handler. The
// `::` is needed because the member hides the free function of the same name.
QString TForm1::projectName() {
    try {
        const QString name = ::projectName(ADOConnection1, project());
        if (!name.isEmpty())
            return name;
    } catch (const StoreError&) {
        // the store's message has been or will be shown; the number names the project
    }
    return QStringLiteral("项目 %1").arg(project().value());
}

void TForm1::showProjectStatus() {
    try {
        m_status->showProject(projectName(), countProject(ADOConnection1, project()));
    } catch (const StoreError&) {
        // The name is still shown; only the counts stay empty.
        m_status->showProject(projectName(), {}); // the store's message has been or will be shown
    }
}

// Adds one finished search to the result model; a report without points leaves no record.
void TForm1::recordSearch(SearchAlgorithm algorithm, const RouteReport& report, qint64 milliseconds,
                          qint64 settled) {
    if (report.points.isEmpty())
        return;
    QList<QString> names;
    names.reserve(report.points.size());
    for (const QString& code : report.points) {
        const std::optional<StoredPoint> point = findPoint(ADOConnection1, project(), code);
        // A point no longer found gets an empty name instead of being skipped, so that names[i]
        // still belongs to report.points[i].
        names << (point ? point->name : QString());
    }
    SearchRecord record = recordOf(report, names);
    // The project's id and name are stored with the record because the window may show another
    // project by the time the row is chosen; showRecordedRoute compares the id and quotes the
    // name.
    record.project = project();
    record.projectName = projectName();
    record.algorithm = algorithmCaption(algorithm);
    record.milliseconds = milliseconds;
    record.settled = settled;
    m_results->append(std::move(record));
}

void TForm1::showRecordedRoute(int row) {
    // Edge codes are marked on the drawing now shown, so a record of another project ends in a
    // note that names both projects, and the drawing is left alone.
    const SearchRecord& record = m_results->record(row);
    if (record.project != project()) {
        m_resultPanel->setNote(
            QStringLiteral("这条路径属于“%1”，现在显示的是“%2”：切换到它所在的项目后再选择，"
                           "才能在拓扑图上标出。")
                .arg(record.projectName, projectName()));
        return;
    }
    // Only this route stands out: the drawing is redrawn first.
    Button3Click();
    // Tested after the redraw, since there may be no marker to draw with; the redrawn graph then
    // simply shows no route.
    if (m_routeMarker)
        for (const QString& ecode : record.edges)
            m_routeMarker->markEdge(ecode);
}

// Until this has run, closeEvent writes nothing, so a window that never asked to be remembered
// leaves the stored settings as they are. The flag is set last, after the old state has been read.
void TForm1::rememberWindow() {
    restoreWindowState(*this, *m_dockArea, QSettings());
    m_dockRoom->adopt(); // the size kept holds the docks kept
    m_remembersWindow = true;
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (m_remembersWindow) {
        // Saved before the base class handles the event, while the window and its docks still
        // stand as the user left them.
        QSettings settings;
        saveWindowState(*this, *m_dockArea, settings);
    }
    QMainWindow::closeEvent(event);
}
