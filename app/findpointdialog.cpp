/*
 * Searches points as the user types and reports the chosen one through signals. Each text change
 * refills the list through the finder given by the caller; a change of row then updates the two
 * buttons and announces the point. The signals carry the point's code, and the dialog itself
 * changes nothing outside.
 */
#include "findpointdialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

FindPointDialog::FindPointDialog(Finder finder, QWidget* parent)
    : QDialog(parent), m_finder(std::move(finder)) {
    setObjectName(QStringLiteral("FindPointDialog"));
    setWindowTitle(QStringLiteral("查找质点"));
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("质点编号或名称（部分即可）："), this);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("FindText"));
    m_text->setClearButtonEnabled(true);
    prompt->setBuddy(m_text);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("FindCount"));
    m_matches = new QListWidget(this);
    m_matches->setObjectName(QStringLiteral("FindMatches"));
    m_begin = new QPushButton(QStringLiteral("设为起点"), this);
    m_begin->setObjectName(QStringLiteral("FindSetBegin"));
    m_end = new QPushButton(QStringLiteral("设为终点"), this);
    m_end->setObjectName(QStringLiteral("FindSetEnd"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    // In a dialog, push buttons are auto-default and would react to Enter; turning that off leaves
    // the key to the text box and the list.
    for (QPushButton* button : {m_begin, m_end, close})
        button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_begin);
    buttons->addWidget(m_end);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addWidget(prompt);
    layout->addWidget(m_text);
    layout->addWidget(m_count);
    layout->addWidget(m_matches, 1);
    layout->addLayout(buttons);
    resize(320, 380);

    connect(m_text, &QLineEdit::textChanged, this, &FindPointDialog::search);
    // Enter in the text box chooses the first match.
    connect(m_text, &QLineEdit::returnPressed, this, [this] {
        if (m_matches->count() > 0)
            m_matches->setCurrentRow(0);
    });
    connect(m_matches, &QListWidget::currentRowChanged, this, &FindPointDialog::chosenChanged);
    // Activating the row that is already current changes no row, so the point is announced again
    // here.
    connect(m_matches, &QListWidget::itemActivated, this, [this] {
        if (const QString code = chosenCode(); !code.isEmpty())
            emit pointChosen(code);
    });
    connect(m_begin, &QPushButton::clicked, this, [this] {
        if (const QString code = chosenCode(); !code.isEmpty())
            emit beginChosen(code);
    });
    connect(m_end, &QPushButton::clicked, this, [this] {
        if (const QString code = chosenCode(); !code.isEmpty())
            emit endChosen(code);
    });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // The text box is still empty, so this does not call the finder; it puts up the hint and
    // disables the buttons.
    search();
}

void FindPointDialog::search() {
    const QString text = m_text->text().trimmed();
    // Text that is blank after trimming lists nothing rather than asking the finder to match
    // everything.
    const std::vector<PointMatch> found =
        text.isEmpty() ? std::vector<PointMatch>{} : m_finder(text);
    m_matches->clear();
    for (const PointMatch& match : found) {
        // The name is added only when it says more than the code: code "A1" with name "Gate" reads
        // "A1  Gate", while with name "A1" or none it reads "A1".
        auto* item = new QListWidgetItem(match.name.isEmpty() || match.name == match.code
                                             ? match.code
                                             : match.code + QStringLiteral("  ") + match.name,
                                         m_matches);
        // The code is kept apart from the label, so chosenCode need not take the shown text to
        // pieces.
        item->setData(Qt::UserRole, match.code);
    }
    // The blank case must come first, since it also finds nothing but deserves a hint, not a
    // failure message. With Limit at 500, 499 matches are reported by their number and 500 as
    // many, because a full list may have been cut short.
    if (text.isEmpty())
        m_count->setText(QStringLiteral("请输入要查找的编号或名称。"));
    else if (found.empty())
        m_count->setText(QStringLiteral("没有找到“%1”。").arg(text));
    else if (int(found.size()) >= Limit)
        m_count->setText(QStringLiteral("找到很多，只列出前 %1 个。").arg(Limit));
    else
        m_count->setText(QStringLiteral("找到 %1 个。").arg(found.size()));
    // Called directly because no row change is signalled when no row was current before, and the
    // buttons must still match the new list.
    chosenChanged();
}

QString FindPointDialog::chosenCode() const {
    const QListWidgetItem* item = m_matches->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// Both buttons follow whether a row is current. An empty choice is not announced, so receivers of
// pointChosen get a code each time.
void FindPointDialog::chosenChanged() {
    const QString code = chosenCode();
    m_begin->setEnabled(!code.isEmpty());
    m_end->setEnabled(!code.isEmpty());
    if (!code.isEmpty())
        emit pointChosen(code);
}
