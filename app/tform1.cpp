#include "tform1.h"

#include "U_E.h"
#include "U_P.h"
#include "U_begin.h"
#include "U_end.h"
#include "canvaseditor.h"
#include "clearcommand.h"
#include "connectivity.h"
#include "dialogs.h"
#include "filedrop.h"
#include "generation.h"
#include "generationprogress.h"
#include "lengthcalc.h"
#include "lineitem.h"
#include "routereport.h"
#include "searchcommand.h"
#include "searchprogressdialog.h"
#include "storeerror.h"
#include "strtoint.h"
#include "topologydrawing.h"
#include "topologyview.h"
#include "windowcommands.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPushButton>
#include <QRadioButton>
#include <QUndoStack>

namespace {

// Marks a route's edge on the drawing: its line, when drawn, 4 wide and red.
class DrawingRouteMarker final : public RouteMarker {
public:
    explicit DrawingRouteMarker(TopologyDrawing& drawing) : m_drawing(drawing) {}

    void markEdge(const QString& ecode) override {
        if (LineItem* line = m_drawing.findLine(ecode)) {
            line->setLineWidth(4);
            line->setLineColor(QColor(255, 0, 0));
        }
    }

private:
    TopologyDrawing& m_drawing;
};

} // namespace

TForm1::TForm1(Dialogs* dialogs, QWidget* parent)
    : TForm1(Database::defaultStore(), dialogs, parent) {}

TForm1::TForm1(const QString& storeName, Dialogs* dialogs, QWidget* parent)
    : QMainWindow(parent), ADOConnection1(storeName) {
    if (!dialogs) {
        m_ownDialogs = std::make_unique<QtDialogs>();
        dialogs = m_ownDialogs.get();
    }
    m_dialogs = dialogs;

    // The checked states are set before any handler is attached, so none runs at start.
    buildControls();
    m_baseTitle = windowTitle();
    try {
        ADOConnection1.open();
    } catch (const StoreError& error) {
        showError(error.message());
    }
    FormCreate();

    createEditors();

    // The drawing's items may not take the names of the window's own controls.
    QStringList names{objectName()};
    for (const QObject* child : findChildren<QObject*>())
        names << child->objectName();
    m_drawing->reserveNames(names);

    m_drawingMarker = std::make_unique<DrawingRouteMarker>(*m_drawing);
    m_routeMarker = m_drawingMarker.get();
    connectCommands();
    buildWorkspace();
    projectShown();
    // Files dropped onto the window become new projects, after the drop has ended.
    new FileDropFilter(*this, [this](const QStringList& files) {
        QMetaObject::invokeMethod(
            this, [this, files] { importFiles(files); }, Qt::QueuedConnection);
    });
}

void TForm1::recordEditorChanges(EditorWindow& editor, const QString& text) {
    m_canvas->recordDone(editor.takeChanges(), text);
}

TForm1::~TForm1() {
    // The editors' queries go before the connection they run on, a member of this window.
    delete F_P;
    delete F_E;
    delete F_begin;
    delete F_end;
}

ProjectId TForm1::project() const {
    return ProjectId(m_dprid.toInt());
}

LengthMode TForm1::lengthMode() const {
    return RadioButton4->isChecked() ? LengthMode::HandEntered : LengthMode::Computed;
}

void TForm1::connectCommands() {
    auto onClick = [this](QPushButton* button, void (TForm1::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] { guarded(handler); });
    };
    // A radio button's command runs when it becomes checked, never for one already checked.
    auto onChecked = [this](QRadioButton* button, void (TForm1::*handler)()) {
        connect(button, &QRadioButton::toggled, this, [this, handler](bool checked) {
            if (checked)
                guarded(handler);
        });
    };
    onClick(Button1, &TForm1::Button1Click);
    onChecked(RadioButton1, &TForm1::RadioButton1Click);
    onChecked(RadioButton2, &TForm1::RadioButton2Click);
    onClick(Button4, &TForm1::Button4Click);
    onChecked(RadioButton3, &TForm1::RadioButton3Click);
    onChecked(RadioButton4, &TForm1::RadioButton4Click);
    onClick(Button3, &TForm1::Button3Click);
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { guarded(&TForm1::CheckBox1Click); });
    onClick(Button11, &TForm1::Button11Click);
    onClick(Button5, &TForm1::Button5Click);
    onClick(Button2, &TForm1::Button2Click);
    onClick(Button9, &TForm1::Button9Click);
    onClick(Button10, &TForm1::Button10Click);
    auto onTriggered = [this](QAction* action, void (TForm1::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] { guarded(handler); });
    };
    onTriggered(Import1, &TForm1::Import1Click);
    onTriggered(Export1, &TForm1::Export1Click);
    onTriggered(ExportPicture1, &TForm1::ExportPicture1Click);
}

void TForm1::guarded(void (TForm1::*handler)()) {
    guarded([this, handler] { (this->*handler)(); });
}

void TForm1::guarded(const std::function<void()>& command) {
    try {
        command();
    } catch (const CommandError& error) {
        showError(error.message());
    } catch (const std::exception& error) {
        showError(QString::fromUtf8(error.what()));
    }
}

void TForm1::showError(const QString& text) {
    m_dialogs->message(this, text);
}

void TForm1::FormCreate() {
    m_dprid = QStringLiteral("1");
}

void TForm1::Button1Click() {
    const QString document = QDir::current().absoluteFilePath(QStringLiteral("说明.txt"));
    if (QFileInfo::exists(document)) {
        m_dialogs->openDocument(document);
        return;
    }
    if (!m_help)
        m_help = new HelpWindow(this);
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

void TForm1::RadioButton1Click() {
    ScrollBox1->keepPlace(project().value());
    m_dprid = QStringLiteral("2");
    m_canvas->undoStack()->clear();
    projectShown();
    Button3Click();
    ScrollBox1->restorePlace(project().value());
}

void TForm1::RadioButton2Click() {
    ScrollBox1->keepPlace(project().value());
    m_dprid = QStringLiteral("1");
    m_canvas->undoStack()->clear();
    projectShown();
    Button3Click();
    ScrollBox1->restorePlace(project().value());
}

void TForm1::RadioButton3Click() {
    Button3Click();
}

void TForm1::RadioButton4Click() {
    Button3Click();
}

void TForm1::Button4Click() {
    // Rows that an undo would write back are gone for good.
    m_canvas->undoStack()->clear();
    ADOQuery1.close();
    clearUserProject(ADOConnection1);
    // The drawing stays as it was until a refresh; the counts are the store's at once.
    showProjectStatus();
}

void TForm1::Button3Click() {
    ScrollBox1->drawingReset(); // no selection or gesture outlives the items it names
    m_drawing->clear();
    const LengthMode mode = lengthMode();
    if (mode == LengthMode::Computed)
        UpdateLengthCal(ADOQuery2, ADOQuery3, project());
    bool drawn = false;
    {
        SearchProgressDialog progress(this);
        drawn = m_drawing->draw(ADOConnection1, project(), mode, progress.drawingCallback());
    }
    // The rows are drawn; their snapshots need not stay in memory.
    ADOQuery1.close();
    ADOQuery2.close();
    emit refreshed();
    if (!drawn)
        m_dialogs->message(this, QStringLiteral("已取消拓扑图的绘制，拓扑图现在是空的。\n"
                                                "项目“%1”完好地保存在数据库中，没有任何改动；"
                                                "需要查看时，点击“刷新拓扑图”或重新打开这个项目"
                                                "（“项目”→“打开项目…”），即可再次绘制。")
                                     .arg(projectName()));
}

void TForm1::CheckBox1Click() {
    m_drawing->setLabelsVisible(CheckBox1->isChecked());
}

bool TForm1::CheckConnected() {
    return ::CheckConnected(ADOConnection1, ADOQuery1, ADOQuery2, project(), m_beginCode,
                            m_endCode);
}

void TForm1::Button11Click() {
    WindowDialogs dialogs(*m_dialogs, this);
    WindowProgress progress(this);
    const SearchAlgorithm chosen = algorithm();
    SearchSteps steps;
    steps.marker = m_routeMarker;
    steps.found = [this, chosen](const SearchOutcome& found) {
        recordSearch(chosen, *found.route, found.milliseconds, found.settled);
    };
    const SearchOutcome outcome = SearchCommand(ADOConnection1, dialogs, progress)
                                      .run(project(), chosen, lengthMode(), steps);
    if (!outcome.beginCode.isEmpty())
        m_beginCode = outcome.beginCode;
    if (!outcome.endCode.isEmpty())
        m_endCode = outcome.endCode;
    // After the messages, beside the drawing rather than over it.
    if (outcome.memory && outcome.memory->matrix())
        showDistanceMatrix(*outcome.memory);
}

// The editor windows, hidden until their commands show them; they ask for the current project
// at each LoadData and show their messages through the dialogs.
void TForm1::createEditors() {
    const EditorWindow::ProjectSource project = [this] { return this->project(); };
    F_P = new TF_P(ADOConnection1, project, this);
    F_E = new TF_E(ADOConnection1, project, this);
    F_begin = new TF_begin(ADOConnection1, project, this);
    F_end = new TF_end(ADOConnection1, project, this);
    for (EditorWindow* editor : std::initializer_list<EditorWindow*>{F_P, F_E, F_begin, F_end})
        editor->setMessenger(
            [this](QWidget* owner, const QString& text) { m_dialogs->message(owner, text); });
}

// Point generation for an empty user project, then the points editor.
void TForm1::Button5Click() {
    if (project() == ProjectId::User && !userProjectHasPoints(ADOConnection1)) {
        const std::optional<QString> entry = m_dialogs->inputText(
            this, QStringLiteral("总质点个数不能小于5个"), QStringLiteral("请输入总的质点个数"));
        if (entry) {
            const int count = StrToInt(*entry);
            if (count < 5)
                return;
            GenerationProgressDialog progress(this, QStringLiteral("正在生成质点……"));
            if (!generatePoints(ADOConnection1, count, progress.callback()))
                return;
            m_canvas->undoStack()->clear(); // no earlier edit may write over the new points
        }
    }
    F_P->LoadData();
    F_P->exec();
    recordEditorChanges(*F_P, QStringLiteral("质点坐标输入"));
    Button3Click();
}

// Candidate edges for a user project without edges, then the edges editor.
void TForm1::Button2Click() {
    if (project() == ProjectId::User && !userProjectHasEdges(ADOConnection1)) {
        GenerationProgressDialog progress(this, QStringLiteral("正在生成各质点间的边……"));
        if (!generateCandidateEdges(ADOConnection1, progress.callback()))
            return;
        m_canvas->undoStack()->clear();
    }
    F_E->LoadData();
    F_E->exec();
    recordEditorChanges(*F_E, QStringLiteral("定义各边关系或边长"));
    Button3Click();
}

void TForm1::Button9Click() {
    F_begin->LoadData();
    F_begin->exec();
    recordEditorChanges(*F_begin, QStringLiteral("选择起点"));
    Button3Click();
}

void TForm1::Button10Click() {
    F_end->LoadData();
    F_end->exec();
    recordEditorChanges(*F_end, QStringLiteral("选择终点"));
    Button3Click();
}
