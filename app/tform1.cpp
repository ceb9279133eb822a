#include "tform1.h"

#include "connectivity.h"
#include "dialogs.h"
#include "lengthcalc.h"
#include "lineitem.h"
#include "routereport.h"
#include "storeerror.h"
#include "topologydrawing.h"
#include "wavesearch.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPushButton>
#include <QRadioButton>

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

TForm1::TForm1(Dialogs* dialogs, QWidget* parent) : QWidget(parent) {
    if (!dialogs) {
        m_ownDialogs = std::make_unique<QtDialogs>();
        dialogs = m_ownDialogs.get();
    }
    m_dialogs = dialogs;

    // The checked states are set before any handler is attached, so none runs at start.
    buildControls();
    try {
        ADOConnection1.open();
    } catch (const StoreError& error) {
        showError(error.message());
    }
    FormCreate();

    // The editor windows, hidden until their commands show them.
    const char* const editorNames[] = {"F_P", "F_E", "F_begin", "F_end"};
    QDialog** const editors[] = {&F_P, &F_E, &F_begin, &F_end};
    for (size_t i = 0; i < std::size(editors); ++i) {
        *editors[i] = new QDialog(this);
        (*editors[i])->setObjectName(QString::fromLatin1(editorNames[i]));
    }

    // The drawing's items may not take the names of the window's own controls.
    QStringList names{objectName()};
    for (const QObject* child : findChildren<QObject*>())
        names << child->objectName();
    m_drawing->reserveNames(names);

    m_drawingMarker = std::make_unique<DrawingRouteMarker>(*m_drawing);
    m_routeMarker = m_drawingMarker.get();
    connectCommands();
}

TForm1::~TForm1() = default;

bool TForm1::handEnteredLengths() const {
    return RadioButton4->isChecked();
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
}

void TForm1::guarded(void (TForm1::*handler)()) {
    try {
        (this->*handler)();
    } catch (const StoreError& error) {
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
    if (QFileInfo::exists(document))
        m_dialogs->openDocument(document);
}

void TForm1::RadioButton1Click() {
    m_dprid = QStringLiteral("2");
    Button3Click();
}

void TForm1::RadioButton2Click() {
    m_dprid = QStringLiteral("1");
    Button3Click();
}

void TForm1::RadioButton3Click() {
    Button3Click();
}

void TForm1::RadioButton4Click() {
    Button3Click();
}

void TForm1::Button4Click() {
    ADOQuery1.close();
    ADOQuery1.execute(QStringLiteral("delete from points where dprid=1"));
    ADOQuery1.close();
    ADOQuery1.execute(QStringLiteral("delete from edges where dprid=1"));
}

void TForm1::Button3Click() {
    m_drawing->clear();
    const bool handEntered = handEnteredLengths();
    if (!handEntered)
        UpdateLengthCal(ADOQuery2, ADOQuery3, m_dprid);
    m_drawing->draw(ADOQuery1, m_dprid,
                    handEntered ? QStringLiteral("length") : QStringLiteral("lengthCal"));
    emit refreshed();
}

void TForm1::CheckBox1Click() {
    m_drawing->setLabelsVisible(CheckBox1->isChecked());
}

bool TForm1::CheckConnected() {
    return ::CheckConnected(ADOConnection1, ADOQuery1, ADOQuery2, m_dprid, m_beginCode, m_endCode);
}

void TForm1::Button11Click() {
    WaveSearch search(ADOConnection1, m_dprid);
    if (!search.findBegin()) {
        m_dialogs->message(this, QStringLiteral("还没有设置起点"));
        return;
    }
    m_beginCode = search.beginCode();
    if (!search.findEnd()) {
        m_dialogs->message(this, QStringLiteral("还没有设置终点"));
        return;
    }
    m_endCode = search.endCode();

    if (!search.checkConnected()) {
        m_dialogs->message(this,
                           QStringLiteral("起点和终点检测到是不连通的，不能继续求解最短路。"));
        return;
    }
    m_dialogs->message(this,
                       QStringLiteral("起点和终点检测到是连通的，点击确定后继续求解最短路。。。"));

    search.reset(handEnteredLengths());
    if (search.run() != WaveSearch::Step::Arrived) {
        m_dialogs->message(this, QStringLiteral("终点只能经由没有边长的边到达，不能求出最短路。"));
        return;
    }

    m_dialogs->message(this, QStringLiteral("OK"));
    const RouteReport report = ReadRoute(ADOQuery2, m_dprid, m_endCode, search.lengthColumn());
    if (m_routeMarker)
        report.mark(*m_routeMarker);
    m_dialogs->message(this, report.message());
}
