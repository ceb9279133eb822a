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
};

// The real dialogs: message box, input dialog, the desktop's document viewer.
class QtDialogs final : public Dialogs {
public:
    void message(QWidget* owner, const QString& text) override;
    std::optional<QString> inputText(QWidget* owner, const QString& caption,
                                     const QString& prompt) override;
    void openDocument(const QString& path) override;
};
