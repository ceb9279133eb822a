/*
 * Draws titled group boxes with a thin frame that leaves a gap for the title, and passes other
 * controls to the base style. The title's shifted rectangle serves both for placing the gap and
 * for drawing the text, so the two stay together.
 */
#include "groupboxstyle.h"

#include <QPainter>
#include <QStyleOptionGroupBox>

namespace {
constexpr int TitleIndent = 6;
}

QRect GroupBoxStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                    SubControl subControl, const QWidget* widget) const {
    const QRect rect = QProxyStyle::subControlRect(control, option, subControl, widget);
    if (control == CC_GroupBox && subControl == SC_GroupBoxLabel)
        return rect.translated(TitleIndent, 0);
    return rect;
}

void GroupBoxStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                       QPainter* painter, const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    // A box without a title or without a frame needs no gap and is drawn by the base style.
    if (control != CC_GroupBox || !box || box->text.isEmpty() ||
        !(box->subControls & SC_GroupBoxFrame)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The frame, a one-pixel line from the title's middle down, broken where the title stands.
    const QRect label = subControlRect(control, option, SC_GroupBoxLabel, widget);
    // A one-pixel outline covers one pixel more than the rectangle's width and height, hence the
    // -1: a box 100 wide is outlined with width 99.
    const QRect frame = box->rect.adjusted(0, label.center().y(), -1, -1);
    painter->save();
    // Clipping away the title, widened by 2 pixels on each side, makes the gap without painting
    // over the background.
    painter->setClipRegion(QRegion(box->rect).subtracted(label.adjusted(-2, 0, 2, 0)));
    painter->setPen(box->palette.color(QPalette::Window).darker(140));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(frame);
    painter->restore();

    // The title as the style draws it.
    QStyleOptionGroupBox title = *box;
    // With the frame flag removed, the base style does not draw a second frame over this one.
    title.subControls = box->subControls & ~SC_GroupBoxFrame;
    QProxyStyle::drawComplexControl(control, &title, painter, widget);
}
