#include "dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <QWidget>

void QtDialogs::message(QWidget* owner, const QString& text) {
    // A message's line break is the pair LF CR; the box would show each as a break of its own.
    QString shown = text;
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::NoIcon, owner ? owner->window()->windowTitle() : QString(), shown,
                    QMessageBox::Ok, owner);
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
    QMessageBox box(QMessageBox::Question, owner ? owner->window()->windowTitle() : QString(), text,
                    QMessageBox::NoButton, owner);
    QPushButton* yes = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    QPushButton* no = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(no);
    box.exec();
    return box.clickedButton() == yes;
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
