/*
 * Gives the application's tool tips their balloon look: a proxy over the Fusion style sets the
 * delay, a style sheet draws the frame, and balloonText() wraps the text.
 */
#include "balloonhints.h"

#include <QApplication>
#include <QProxyStyle>

namespace {

class BalloonStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay)
            return 500;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void installBalloonHints(QApplication& application) {
    // QApplication takes ownership of the style, so nothing here deletes it.
    QApplication::setStyle(new BalloonStyle(QStringLiteral("Fusion")));
    application.setStyleSheet(
        QStringLiteral("QToolTip { color: palette(tooltip-text); background: palette(tooltip-base);"
                       " border: 1px solid black; border-radius: 6px; padding: 3px; }"));
}

QString balloonText(const QString& text) {
    if (text.isEmpty())
        return {};
    // The fixed-width table makes the text wrap; escaping keeps a text such as "a<b" from being
    // read as markup.
    return QStringLiteral("<table width=\"100\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
                          "<td align=\"left\">%1</td></tr></table>")
        .arg(text.toHtmlEscaped());
}
