#include "tform1.h"

#include "dialogs.h"
#include "lengthcalc.h"
#include "storeerror.h"
#include "topologydrawing.h"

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
