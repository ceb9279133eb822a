#include "testsupport.h"

TempWorkDir::TempWorkDir() : m_previous(QDir::currentPath()) {
    QDir::setCurrent(m_dir.path());
}

TempWorkDir::~TempWorkDir() {
    QDir::setCurrent(m_previous);
}

void ScriptedDialogs::message(QWidget*, const QString& text) {
    messages << text;
}

std::optional<QString> ScriptedDialogs::inputText(QWidget*, const QString& caption,
                                                  const QString& prompt) {
    inputCaptions << caption;
    inputPrompts << prompt;
    if (inputs.empty())
        return std::nullopt;
    const bool answered = inputs.front().has_value();
    const QString text = inputs.front().value_or(QString());
    inputs.pop_front();
    return answered ? std::optional<QString>(text) : std::nullopt;
}

void ScriptedDialogs::openDocument(const QString& path) {
    openedDocuments << path;
}
