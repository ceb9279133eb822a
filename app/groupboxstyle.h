#pragma once

#include <QProxyStyle>

// Group boxes whose frame starts at the middle of their title, the title breaking the top line,
// so that controls placed just below the title stay clear of the frame. The title stands a
// little in from the left edge.
class GroupBoxStyle final : public QProxyStyle {
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                         SubControl subControl, const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override;
};
