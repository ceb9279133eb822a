#include "dialogs.h"

#include "textcolumn.h"

#include <QAction>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <QWidget>
#include <climits>

namespace {

QString titleOf(QWidget* owner) {
    return owner ? owner->window()->windowTitle() : QString();
}

} // namespace

void QtDialogs::message(QWidget* owner, const QString& text) {
    // A message's line break is the pair LF CR; the box would show each as a break of its own.
    QString shown = text;
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::NoIcon, titleOf(owner), shown, QMessageBox::Ok, owner);
    box.exec();
}

std::optional<QString> QtDialogs::inputText(QWidget* owner, const QString& caption,
                                            const QString& prompt) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(owner, caption, prompt, QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

void QtDialogs::openDocument(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool QtDialogs::confirm(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::Question, titleOf(owner), text,
                    QMessageBox::Ok | QMessageBox::Cancel, owner);
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

std::optional<int> QtDialogs::inputInteger(QWidget* owner, const QString& caption,
                                           const QString& prompt, int value) {
    bool ok = false;
    const int entered = QInputDialog::getInt(owner, caption, prompt, value, 0, INT_MAX, 1, &ok);
    if (!ok)
        return std::nullopt;
    return entered;
}

std::optional<PointText> QtDialogs::editPointText(QWidget* owner, const QString& caption,
                                                  const PointText& current) {
    QDialog dialog(owner);
    dialog.setWindowTitle(caption);
    auto* layout = new QFormLayout(&dialog);
    auto* name = new QLineEdit(current.name, &dialog);
    auto* memo = new QLineEdit(current.memo, &dialog);
    for (QLineEdit* field : {name, memo}) {
        field->setMaxLength(TextColumnLength);
        field->setMinimumWidth(240);
        // The maximum length cuts by units and may leave the first half of a pair at the end.
        QObject::connect(field, &QLineEdit::textChanged, field, [field](const QString& text) {
            const QString whole = fitTextColumn(text);
            if (whole != text)
                field->setText(whole);
        });
    }
    layout->addRow(QStringLiteral("质点名称"), name);
    layout->addRow(QStringLiteral("备注"), memo);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return PointText{fitTextColumn(name->text()), fitTextColumn(memo->text())};
}

int QtDialogs::chooseMenu(QWidget* owner, const QList<MenuEntry>& entries,
                          const QPoint& globalPos) {
    QMenu menu(owner);
    QList<QAction*> actions;
    for (const MenuEntry& entry : entries) {
        QAction* action = menu.addAction(entry.text);
        action->setEnabled(entry.enabled);
        actions << action;
    }
    return static_cast<int>(actions.indexOf(menu.exec(globalPos)));
}

QString QtDialogs::openFileName(QWidget* owner, const QString& caption, const QString& filter) {
    return QFileDialog::getOpenFileName(owner, caption, QString(), filter);
}

QString QtDialogs::saveFileName(QWidget* owner, const QString& caption, const QString& filter) {
    QString chosenFilter;
    QString fileName =
        QFileDialog::getSaveFileName(owner, caption, QString(), filter, &chosenFilter);
    if (!fileName.isEmpty() && QFileInfo(fileName).suffix().isEmpty()) {
        static const QRegularExpression firstPattern(QStringLiteral("\\*\\.(\\w+)"));
        const QRegularExpressionMatch match = firstPattern.match(chosenFilter);
        if (match.hasMatch())
            fileName += QLatin1Char('.') + match.captured(1);
    }
    return fileName;
}
