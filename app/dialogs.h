#pragma once

#include <QString>
#include <optional>

class QWidget;

// What a command asks of the user or the desktop: a message, a line of text, a document opened.
// The window talks to this seam only, so that tests can answer in place of a person.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A modal message; returns when the user has dismissed it.
    virtual void message(QWidget* owner, const QString& text) = 0;
    // A modal one-line input; nothing when the user cancels.
    virtual std::optional<QString> inputText(QWidget* owner, const QString& caption,
                                             const QString& prompt) = 0;
    // Hands an existing document to the desktop's viewer for its kind.
    virtual void openDocument(const QString& path) = 0;
    // A modal question answered by "确定" (true) or "取消" (false).
    virtual bool confirm(QWidget* owner, const QString& text) = 0;
    // The file to read or write, chosen in the file dialog; empty when the user cancels. `filter`
    // lists the kinds of file as "名称 (*.a *.b);;...". A file to write gets the extension of the
    // chosen kind when it has none.
    virtual QString openFileName(QWidget* owner, const QString& caption, const QString& filter) = 0;
    virtual QString saveFileName(QWidget* owner, const QString& caption, const QString& filter) = 0;
};

// The real dialogs: message box, input dialog, the desktop's document viewer.
class QtDialogs final : public Dialogs {
public:
    void message(QWidget* owner, const QString& text) override;
    std::optional<QString> inputText(QWidget* owner, const QString& caption,
                                     const QString& prompt) override;
    void openDocument(const QString& path) override;
    bool confirm(QWidget* owner, const QString& text) override;
    QString openFileName(QWidget* owner, const QString& caption, const QString& filter) override;
    QString saveFileName(QWidget* owner, const QString& caption, const QString& filter) override;
};
