#include "besidemainwindow.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

QRect besideMainWindow(const QRect& main, const QSize& size, const QRect& available) {
    constexpr int narrowest = 320; // still shows a few columns and the buttons
    constexpr int lowest = 300;    // still shows several rows, the pair's line and the buttons
    const int height = std::min(size.height(), available.height());
    const int top = std::clamp(main.top(), available.top(), available.bottom() + 1 - height);
    const int right = available.right() - main.right();
    const int left = main.left() - available.left();
    if (right >= size.width())
        return {main.right() + 1, top, size.width(), height};
    if (left >= size.width())
        return {main.left() - size.width(), top, size.width(), height};
    if (std::max(right, left) >= narrowest)
        return right >= left ? QRect(main.right() + 1, top, right, height)
                             : QRect(available.left(), top, left, height);
    // Below or above it, lower than asked, rather than over the drawing.
    const int below = available.bottom() - main.bottom();
    const int above = main.top() - available.top();
    if (std::max(below, above) >= std::min(lowest, size.height())) {
        const int width = std::min(size.width(), available.width());
        const int x = std::clamp(main.left(), available.left(), available.right() + 1 - width);
        return below >= above ? QRect(x, main.bottom() + 1, width, std::min(below, size.height()))
                              : QRect(x, main.top() - std::min(above, size.height()), width,
                                      std::min(above, size.height()));
    }
    const int width = std::min(size.width(), available.width());
    return {available.right() + 1 - width, top, width, height};
}

void showBesideMainWindow(QWidget& window, const QWidget& main) {
    window.show();
    const QScreen* screen = main.screen();
    if (!screen)
        return;
    const QRect frame = window.frameGeometry();
    const QRect place =
        besideMainWindow(main.frameGeometry(), frame.size(), screen->availableGeometry());
    // The frame's margins stay; what is inside them takes the rest.
    window.resize(window.size() + place.size() - frame.size());
    window.move(place.topLeft());
}
