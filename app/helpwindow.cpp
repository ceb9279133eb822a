/*
 * Shows a text built in as a Qt resource in a read-only, non-modal dialog that wraps it to the
 * window's width.
 */
#include "helpwindow.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("使用说明"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QPlainTextEdit(instructions(), this);
    text->setObjectName(QStringLiteral("HelpText"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so the box reports it through rejected().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    resize(720, 560);
}

QString HelpWindow::instructions() {
    QFile file(QStringLiteral(":/help/instructions.txt"));
    // A resource that can't be opened gives an empty string, and the window then opens blank.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}
