#pragma once

#include <QList>
#include <QString>
#include <optional>

class QPoint;
class QWidget;

// One entry of a context menu.
struct MenuEntry {
    QString text;
    bool enabled = true;
};

// A point's texts as the user edits them on the drawing.
struct PointText {
    QString name;
    QString memo;
};

// What the work on the drawing asks of the user: messages, a confirmation, a number, a point's
// texts, a choice from a context menu. The drawing talks to this seam only, so that tests can
// answer in place of a person.
class CanvasPrompts {
public:
    virtual ~CanvasPrompts() = default;

    // A modal message; returns when the user has dismissed it.
    virtual void message(QWidget* owner, const QString& text) = 0;
    // A modal question answered yes or no.
    virtual bool confirm(QWidget* owner, const QString& text) = 0;
    // A modal whole number, at least 0, offered with `value`; nothing when the user cancels.
    virtual std::optional<int> inputInteger(QWidget* owner, const QString& caption,
                                            const QString& prompt, int value) = 0;
    // A modal form with the point's name and note; nothing when the user cancels.
    virtual std::optional<PointText> editPointText(QWidget* owner, const QString& caption,
                                                   const PointText& current) = 0;
    // A context menu at `globalPos`; the index of the entry chosen, or -1 when none was.
    virtual int chooseMenu(QWidget* owner, const QList<MenuEntry>& entries,
                           const QPoint& globalPos) = 0;
};
