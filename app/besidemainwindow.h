#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Where a window of `size` (its frame) stands beside the main window's frame `main` on a screen
// whose free area is `available`, clear of the drawing it points at: right of it, else left of
// it, narrowed when that side has room for a narrower one; else below or above it when a lower
// one there still shows a good part of it; else at the screen's right edge, over the main
// window's panel rather than the middle of its drawing. Level with the main window's top, kept
// on the screen.
QRect besideMainWindow(const QRect& main, const QSize& size, const QRect& available);

// Shows `window` beside `main` where the screen allows (besideMainWindow), its frame's margins
// kept.
void showBesideMainWindow(QWidget& window, const QWidget& main);
