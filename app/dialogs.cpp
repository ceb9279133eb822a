/*
 * Puts messages and questions to the user with Qt widgets and hands back the answers. The dialogs
 * built here live on the stack and run modally through exec, so a field can still be read after
 * its dialog has closed. The one-field questions create the field as a child of the dialog, let
 * askInto add caption, prompt and buttons, and read the field only when it returns true; a cancel
 * becomes std::nullopt. The sizing helpers measure a title already set and keep to the owner's
 * screen.
 */
#include "dialogs.h"

#include "filedialog.h"
#include "projectlistdialog.h"
#include "textcolumn.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <climits>

namespace {

// A report longer than this many lines, as the box would wrap them, shows in a scrolling dialog.
constexpr int MaxBoxLines = 30;
// Beside the title's text, a title bar holds an icon and two or three buttons.
constexpr int TitleBarRoom = 150;

// Takes the title from the top-level window around `owner`, so a dialog raised from a child widget
// carries that window's title; empty without an owner.
QString titleOf(QWidget* owner) {
    return owner ? owner->window()->windowTitle() : QString();
}

// Without an owner the primary screen counts; without any screen a fixed area of 1024 by 768
// stands in, so the size limits still have something to work from.
QRect availableScreen(QWidget* owner) {
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The width that shows `title` whole in a title bar, no wider than the screen.
int titleWidth(const QString& title, const QRect& screen) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    // A title 300 pixels wide asks for 450; on a screen 1024 wide the result stops at 921.
    return std::min(QFontMetrics(font).horizontalAdvance(title) + TitleBarRoom,
                    screen.width() * 9 / 10);
}

// A message box sizes itself to its text; a row of that width below the text keeps the title
// whole.
void fitTitle(QMessageBox& box, QWidget* owner) {
    // Relies on QMessageBox laying itself out in a grid; with another layout the box keeps its own
    // width.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    // The spacer spans the columns of a new last row and has no height, so it only widens the box.
    // The grid takes ownership of it.
    grid->addItem(new QSpacerItem(titleWidth(box.windowTitle(), availableScreen(owner)), 0,
                                  QSizePolicy::Fixed, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// A question's lines stay whole as written when the screen has room for them: a box wraps its text
// at about 500 pixels, anywhere between Chinese characters, and would part a figure from its unit.
void fitLines(QMessageBox& box, QWidget* owner) {
    // Qt's internal name for the label with the text; if it is not found, the box wraps as usual.
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return;
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString& line : box.text().split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // On a screen 1024 wide the limit is 768, so lines up to 766 pixels stay whole and longer ones
    // still wrap.
    label->setMinimumWidth(std::min(widest + 2, availableScreen(owner).width() * 3 / 4));
}

void fitTitle(QDialog& dialog, QWidget* owner) {
    dialog.setMinimumWidth(titleWidth(dialog.windowTitle(), availableScreen(owner)));
}

// Whether `text` wrapped in a message box stays within a few dozen lines and half the screen.
bool fitsMessageBox(const QString& text, const QFont& font, const QRect& screen) {
    const QFontMetrics metrics(font);
    const int width = std::min(500, screen.width() / 2); // about the widest a box grows
    const int height =
        metrics.boundingRect(QRect(0, 0, width, INT_MAX), Qt::TextWrapAnywhere, text).height();
    // The smaller limit decides: with a line spacing of 16 on a screen 768 high, 30 lines would
    // take 480 pixels but half the screen is 384, so at most 24 lines fit.
    return height <= std::min(MaxBoxLines * metrics.lineSpacing(), screen.height() / 2);
}

// A long text in a dialog of bounded size: scrollable and selectable, with 复制 and 确定.
void showLongText(QWidget* owner, const QString& title, const QString& text) {
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("longMessage"));
    dialog.setWindowTitle(title);
    auto* view = new QPlainTextEdit(text, &dialog);
    view->setReadOnly(true);
    view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    auto* buttons = new QDialogButtonBox(&dialog);
    // A button with ActionRole does not emit accepted, so copying leaves the dialog open.
    QPushButton* copy = buttons->addButton(QStringLiteral("复制"), QDialogButtonBox::ActionRole);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    QObject::connect(copy, &QPushButton::clicked, &dialog,
                     [text] { QApplication::clipboard()->setText(text); });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(view, 1);
    layout->addWidget(buttons);

    const QRect screen = availableScreen(owner);
    const QSize most = screen.size() * 4 / 5;
    dialog.setMaximumSize(most);
    // On a 1024 by 768 screen the maximum is 819 by 614, so a short title gives 640 by 480; a
    // longer one widens the dialog up to that maximum.
    dialog.resize(std::min(std::max(640, titleWidth(title, screen)), most.width()),
                  std::min(480, most.height()));
    dialog.exec();
}

// The prompt above `field`, then 确定 and 取消; true when the user accepts.
bool askInto(QDialog& dialog, QWidget* owner, const QString& caption, const QString& prompt,
             QWidget* field) {
    dialog.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(prompt, &dialog));
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    fitTitle(dialog, owner);
    field->setFocus();
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

void QtDialogs::message(QWidget* owner, const QString& text) {
    // A message's line break is the pair LF CR; the box would show each as a break of its own.
    QString shown = text;
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::NoIcon, titleOf(owner), shown, QMessageBox::Ok, owner);
    // Measured after the line breaks are replaced and in the box's own font. For a long text the
    // box is never shown and only lends its title.
    if (!fitsMessageBox(shown, box.font(), availableScreen(owner))) {
        showLongText(owner, box.windowTitle(), shown);
        return;
    }
    fitTitle(box, owner);
    box.exec();
}

std::optional<QString> QtDialogs::inputText(QWidget* owner, const QString& caption,
                                            const QString& prompt, const QString& value) {
    QDialog dialog(owner);
    auto* field = new QLineEdit(value, &dialog);
    field->selectAll();
    // Accepting an empty line returns an empty string, which callers can tell from the nullopt of
    // a cancel.
    if (!askInto(dialog, owner, caption, prompt, field))
        return std::nullopt;
    return field->text();
}

void QtDialogs::openDocument(const QString& path) {
    // fromLocalFile keeps a character such as # as part of the file name, where parsing the path
    // as a URL would start a fragment.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool QtDialogs::confirm(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::Question, titleOf(owner), text,
                    QMessageBox::Ok | QMessageBox::Cancel, owner);
    // Enter pressed by reflex then cancels instead of confirming.
    box.setDefaultButton(QMessageBox::Cancel);
    fitTitle(box, owner);
    fitLines(box, owner);
    return box.exec() == QMessageBox::Ok;
}

std::optional<int> QtDialogs::confirmWithFactor(QWidget* owner, const QString& text,
                                                const QList<int>& factors, int preset) {
    QDialog dialog(owner);
    auto* field = new QComboBox(&dialog);
    for (const int factor : factors)
        field->addItem(QStringLiteral("×%1").arg(factor), factor);
    // indexOf gives -1 for a preset that is not listed, and max turns that into the first entry:
    // among 1, 10 and 100 a preset of 10 selects index 1, a preset of 5 index 0.
    field->setCurrentIndex(std::max(0, static_cast<int>(factors.indexOf(preset))));
    if (!askInto(dialog, owner, titleOf(owner), text, field))
        return std::nullopt;
    return field->currentData().toInt();
}

std::optional<int> QtDialogs::chooseOption(QWidget* owner, const QString& text,
                                           const QStringList& options, int preset) {
    QDialog dialog(owner);
    auto* field = new QComboBox(&dialog);
    field->addItems(options);
    // `options` must not be empty, as clamp needs an upper bound of at least 0. With three options
    // a preset of 7 selects index 2 and one of -1 index 0.
    field->setCurrentIndex(std::clamp(preset, 0, static_cast<int>(options.size()) - 1));
    if (!askInto(dialog, owner, titleOf(owner), text, field))
        return std::nullopt;
    return field->currentIndex();
}

std::optional<ProjectId> QtDialogs::chooseProject(QWidget* owner,
                                                  const std::vector<ProjectInfo>& projects,
                                                  ProjectId current) {
    ProjectListDialog dialog(projects, current, owner);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosen();
}

std::optional<bool> QtDialogs::confirmWithOption(QWidget* owner, const QString& text,
                                                 const QString& option) {
    QDialog dialog(owner);
    auto* field = new QCheckBox(option, &dialog);
    if (!askInto(dialog, owner, titleOf(owner), text, field))
        return std::nullopt;
    // The box starts unticked. Accepting it that way returns an optional holding false, so callers
    // must look at the value and not just at whether there is one.
    return field->isChecked();
}

std::optional<int> QtDialogs::confirmWithChoice(QWidget* owner, const QString& text,
                                                const QStringList& choices, int preset) {
    return chooseOption(owner, text, choices, preset);
}

std::optional<int> QtDialogs::inputInteger(QWidget* owner, const QString& caption,
                                           const QString& prompt, int value) {
    QDialog dialog(owner);
    auto* field = new QSpinBox(&dialog);
    // The range is set before the value: a spin box starts with 0 to 99 and would cut 250 to 99. A
    // negative value becomes 0.
    field->setRange(0, INT_MAX);
    field->setValue(value);
    if (!askInto(dialog, owner, caption, prompt, field))
        return std::nullopt;
    return field->value();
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
            // setText emits textChanged again and re-enters this handler; the comparison ends the
            // recursion once fitTextColumn leaves the text as it is.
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
    fitTitle(dialog, owner);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Fitted once more because setMaxLength may already have cut the initial text before the
    // handler was connected, and the user can accept without typing.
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
    // The position in `actions` equals the position in `entries`, disabled ones included. A menu
    // closed without a choice returns a null action, which is not in the list, so the result is
    // -1.
    return static_cast<int>(actions.indexOf(menu.exec(globalPos)));
}

QString QtDialogs::openFileName(QWidget* owner, const QString& caption, const QString& filter,
                                const QString& start) {
    return chooseFile(owner, QFileDialog::AcceptOpen, caption, filter, nullptr, start);
}

QString QtDialogs::saveFileName(QWidget* owner, const QString& caption, const QString& filter,
                                const QString& start) {
    QString chosenFilter;
    QString fileName =
        chooseFile(owner, QFileDialog::AcceptSave, caption, filter, &chosenFilter, start);
    if (!fileName.isEmpty() && QFileInfo(fileName).suffix().isEmpty()) {
        // Captures the first plain extension of the chosen kind: with "(*.svg *.png)" the name
        // "route" becomes "route.svg", while "route.png" is left alone. A filter of "*.*" does not
        // match, and the name stays without an extension.
        static const QRegularExpression firstPattern(QStringLiteral("\\*\\.(\\w+)"));
        const QRegularExpressionMatch match = firstPattern.match(chosenFilter);
        if (match.hasMatch())
            fileName += QLatin1Char('.') + match.captured(1);
    }
    return fileName;
}
