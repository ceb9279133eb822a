#include "dialogs.h"

#include <QDesktopServices>
#include <QInputDialog>
#include <QMessageBox>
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
