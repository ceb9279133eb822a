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

bool ScriptedDialogs::confirm(QWidget*, const QString& text) {
    questions << text;
    if (confirmations.empty())
        return false;
    const bool answer = confirmations.front();
    confirmations.pop_front();
    return answer;
}

namespace {
QString nextFileName(std::deque<QString>& fileNames) {
    if (fileNames.empty())
        return {};
    QString name = fileNames.front();
    fileNames.pop_front();
    return name;
}
} // namespace

QString ScriptedDialogs::openFileName(QWidget*, const QString&, const QString& filter) {
    fileFilters << filter;
    return nextFileName(fileNames);
}

QString ScriptedDialogs::saveFileName(QWidget*, const QString&, const QString& filter) {
    fileFilters << filter;
    return nextFileName(fileNames);
}
