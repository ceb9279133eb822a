#pragma once

#include <QString>

class QApplication;

// Hover hints shown as balloons: left-aligned text wrapped at 100 pixels, info colours with a
// black frame, after the pointer has rested 500 ms.
void installBalloonHints(QApplication& application);

// The hint text in the form that wraps at the balloon's width; empty stays empty (no balloon).
QString balloonText(const QString& text);
