#include "tform1.h"

#include "U_E.h"
#include "U_P.h"
#include "U_begin.h"
#include "U_end.h"
#include "dialogs.h"
#include "generation.h"
#include "generationprogress.h"
#include "storeerror.h"
#include "strtoint.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPushButton>
#include <QRadioButton>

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

    createEditors();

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
    onClick(Button5, &TForm1::Button5Click);
    onClick(Button2, &TForm1::Button2Click);
    onClick(Button9, &TForm1::Button9Click);
    onClick(Button10, &TForm1::Button10Click);
}

void TForm1::guarded(void (TForm1::*handler)()) {
    try {
        (this->*handler)();
    } catch (const StoreError& error) {
        showError(error.message());
    } catch (const ConvertError& error) {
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
    emit refreshed();
}

// The editor windows, hidden until their commands show them; they ask for the current project
// at each LoadData and show their messages through the dialogs.
void TForm1::createEditors() {
    const EditorWindow::ProjectId project = [this] { return m_dprid; };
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
    if (m_dprid == QLatin1String("1") && !userProjectHasPoints(ADOConnection1)) {
        const std::optional<QString> entry = m_dialogs->inputText(
            this, QStringLiteral("总质点个数不能小于5个"), QStringLiteral("请输入总的质点个数"));
        if (entry) {
            const int count = StrToInt(*entry);
            if (count < 5)
                return;
            GenerationProgressDialog progress(this, QStringLiteral("正在生成质点……"));
            if (!generatePoints(ADOConnection1, count, progress.callback()))
                return;
        }
    }
    F_P->LoadData();
    F_P->exec();
    Button3Click();
}

// Candidate edges for a user project without edges, then the edges editor.
void TForm1::Button2Click() {
    if (m_dprid == QLatin1String("1") && !userProjectHasEdges(ADOConnection1)) {
        GenerationProgressDialog progress(this, QStringLiteral("正在生成各质点间的边……"));
        if (!generateCandidateEdges(ADOConnection1, progress.callback()))
            return;
    }
    F_E->LoadData();
    F_E->exec();
    Button3Click();
}

void TForm1::Button9Click() {
    F_begin->LoadData();
    F_begin->exec();
    Button3Click();
}

void TForm1::Button10Click() {
    F_end->LoadData();
    F_end->exec();
    Button3Click();
}
