#pragma once

#include "database.h"
#include "dataset.h"
#include "distancematrixwindow.h"
#include "helpwindow.h"
#include "lengthmode.h"
#include "memorysearch.h"
#include "projectid.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class CanvasEditor;
class Dialogs;
class DockRoom;
class QDockWidget;
class QCheckBox;
class QGraphicsScene;
class QGraphicsView;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QAction;
class QPushButton;
class QRadioButton;
class TopologyDrawing;
class TopologyView;
class RouteMarker;
class EditorWindow;
class FindPointDialog;
class ResultModel;
class ResultPanel;
class WindowStatusBar;
struct RouteReport;
class TF_P;
class TF_E;
class TF_begin;
class TF_end;

// The main window: the command panel on the right, the drawing's canvas on the left, the menus
// above, the status bar below, and around the drawing its docks: the search results, hidden at
// start, and the step-through player.
//
// It holds the current project id, the start and end codes of the last search, the one store
// connection and the three shared query objects. Each control's command is one handler; every
// handler runs inside one guard that shows an error in a message box and lets the program go on.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // Builds the window, opens the store (a failure is shown and the start goes on), runs
    // FormCreate, then creates the editor windows hidden. Without dialogs, real ones are used.
    explicit TForm1(Dialogs* dialogs = nullptr, QWidget* parent = nullptr);
    // The same on the store `storeName` instead of the default one; the title names it.
    explicit TForm1(const QString& storeName, Dialogs* dialogs = nullptr,
                    QWidget* parent = nullptr);
    ~TForm1() override;

    const QString& dprid() const { return m_dprid; }
    // The project shown, read from dprid(): the one place the text becomes a ProjectId.
    ProjectId project() const;
    // Shows project `dprid`: the radio buttons select 1 and 2, neither is checked for another,
    // whose name the title then shows. The undo stack empties when the project changes.
    void openProject(ProjectId dprid);
    // Imports each file as a new project and opens the last one imported; one message tells what
    // came of each file, an unreadable one among them.
    void importFiles(const QStringList& fileNames);
    const QString& beginCode() const { return m_beginCode; }
    const QString& endCode() const { return m_endCode; }
    // The length mode chosen by the radio buttons: the one place they are read.
    LengthMode lengthMode() const;
    // True in the hand-entered length mode, false in the computed one.
    bool handEnteredLengths() const { return lengthMode() == LengthMode::HandEntered; }
    // The drawing on the canvas: its items found by name (the route's lines among them).
    TopologyDrawing& drawing() const { return *m_drawing; }
    // The work on the drawing: its edits and their undo stack.
    CanvasEditor& canvas() const { return *m_canvas; }
    TopologyView& view() const { return *ScrollBox1; }

    // Whether the end point `endCode` can be reached from `beginCode` in the current project;
    // leaves the collapsed rows in `islink`.
    bool CheckConnected();
    // The checked choice of the algorithm group; the wave at start.
    SearchAlgorithm algorithm() const;
    // The window of the last all-pairs search, while it is open.
    DistanceMatrixWindow* distanceMatrixWindow() const { return m_matrixWindow; }
    // Where the search shows its route's edges: the drawing unless a test puts another. Not owned;
    // null marks nothing.
    void setRouteMarker(RouteMarker* marker) { m_routeMarker = marker; }
    // Where the search shows its route's edges; null marks nothing.
    RouteMarker* routeMarker() const { return m_routeMarker; }

    // Every search since the start, and the dock that lists them.
    ResultModel& results() const { return *m_results; }
    ResultPanel& resultPanel() const { return *m_resultPanel; }
    // The dialogs through which the window shows its messages and asks its questions.
    Dialogs& dialogs() const { return *m_dialogs; }
    // The window of "查找质点…", while it is open.
    FindPointDialog* findDialog() const;
    WindowStatusBar& statusBarInfo() const { return *m_status; }
    // The name the project shown goes by.
    QString projectName();
    // Docks `dock` beside or under the drawing: the window grows by the room it takes.
    void addDock(Qt::DockWidgetArea area, QDockWidget* dock);
    // The main window inside this one that holds the drawing and the docks around it.
    QMainWindow& dockArea() const { return *m_dockArea; }
    // What the docks open now take and what the window was grown by for them.
    DockRoom& dockRoom() const { return *m_dockRoom; }
    // Puts back the window's size and place and the dock as the settings keep them, and keeps
    // them there when the window closes.
    void rememberWindow();

    Database ADOConnection1;
    DataSet ADOQuery1{ADOConnection1};
    DataSet ADOQuery2{ADOConnection1};
    DataSet ADOQuery3{ADOConnection1};

public slots:
    void FormCreate();
    void Button1Click();
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void RadioButton4Click();
    void Button4Click();
    void Button3Click();
    void CheckBox1Click();
    void Button11Click();
    void Button5Click();
    void Button2Click();
    void Button9Click();
    void Button10Click();
    // The menu "文件": import into the user project, export of the current project, picture of
    // the drawing.
    void Import1Click();
    void Export1Click();
    void ExportPicture1Click();
    // The menus "编辑", "视图" and "帮助".
    void Delete1Click();
    void Find1Click();
    void About1Click();
    void Exit1Click();
    // The menu "项目": the projects beside the user and demonstration projects.
    void NewProject1Click();
    void OpenProject1Click();
    void RenameProject1Click();
    void CopyProject1Click();
    void DeleteProject1Click();

signals:
    // Emitted at the end of every refresh of the drawing.
    void refreshed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    void connectCommands();
    // Runs one command; an error ends it and its text is shown.
    void guarded(void (TForm1::*handler)());
    void guarded(const std::function<void()>& command);
    // The menu "项目", after "文件"; the recent imports and 退出 in "文件".
    void buildProjectMenu();
    void buildFileMenuExtras();
    void fillRecentImports();
    // The title and the project commands for the project shown.
    void projectShown();
    // Asks whether `fileName` becomes a new project or replaces the user project, imports it and
    // shows what came of it.
    void importChosenFile(const QString& fileName);
    // Where the export dialogs open: the folder last exported to, a file named after the project.
    QString proposedExportFile(const QString& suffix);
    void showDistanceMatrix(const MemorySearch& search);
    // Redraws and marks the route between two points of the matrix window's project.
    void markMatrixRoute(int from, int to);
    void showError(const QString& text);

    std::unique_ptr<Dialogs> m_ownDialogs;
    Dialogs* m_dialogs = nullptr;

    QString m_dprid;
    QString m_beginCode;
    QString m_endCode;
    std::unique_ptr<RouteMarker> m_drawingMarker;
    RouteMarker* m_routeMarker = nullptr;

    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QAction* Import1 = nullptr;
    QAction* Export1 = nullptr;
    QAction* ExportPicture1 = nullptr;
    QMenu* RecentImports1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Project1 = nullptr;
    QAction* NewProject1 = nullptr;
    QAction* OpenProject1 = nullptr;
    QAction* RenameProject1 = nullptr;
    QAction* CopyProject1 = nullptr;
    QAction* DeleteProject1 = nullptr;
    QString m_baseTitle;
    QMainWindow* m_dockArea = nullptr;
    DockRoom* m_dockRoom = nullptr;
    TopologyView* ScrollBox1 = nullptr;
    QGraphicsScene* m_scene = nullptr;
    TopologyDrawing* m_drawing = nullptr;
    CanvasEditor* m_canvas = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* Button1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QPushButton* Button4 = nullptr;
    QLabel* Label1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button9 = nullptr;
    QPushButton* Button10 = nullptr;
    QPushButton* Button3 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button11 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    // The algorithm choices in their order: the wave, then the in-memory algorithms.
    std::array<QRadioButton*, 6> m_algorithmChoices{};
    QPointer<DistanceMatrixWindow> m_matrixWindow;
    QPointer<HelpWindow> m_help;
    ResultModel* m_results = nullptr;
    ResultPanel* m_resultPanel = nullptr;
    QPointer<FindPointDialog> m_find;
    WindowStatusBar* m_status = nullptr;
    bool m_remembersWindow = false;
    QMenu* Edit1 = nullptr;
    QMenu* View1 = nullptr;
    QMenu* Help1 = nullptr;

    void createEditors();
    // The dock of results, the menus "编辑", "视图", "帮助", and the status bar's sources.
    void buildWorkspace();
    void buildEditMenu();
    void buildViewMenu();
    void buildHelpMenu();
    // Keeps a search that found its route in the result panel.
    void recordSearch(SearchAlgorithm algorithm, const RouteReport& report, qint64 milliseconds,
                      qint64 settled);
    // Marks the route of the panel's row on the drawing, when it is the project shown's.
    void showRecordedRoute(int row);
    // Centres the canvas on the point and selects it.
    void showPoint(const QString& code);
    void showProjectStatus();
    // Puts what an editor stored on the undo stack.
    void recordEditorChanges(EditorWindow& editor, const QString& text);

    TF_P* F_P = nullptr;
    TF_E* F_E = nullptr;
    TF_begin* F_begin = nullptr;
    TF_end* F_end = nullptr;
};
