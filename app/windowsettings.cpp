/*
 * Keeps a window's geometry and its dock layout under two settings keys and puts them back, each
 * part on its own.
 */
#include "windowsettings.h"

#include <QMainWindow>
#include <QSettings>

namespace {

const QString GeometryKey = QStringLiteral("window/geometry");
const QString StateKey = QStringLiteral("window/state");

} // namespace

void saveWindowState(const QMainWindow& window, const QMainWindow& docks, QSettings& settings) {
    settings.setValue(GeometryKey, window.saveGeometry());
    settings.setValue(StateKey, docks.saveState());
}

void restoreWindowState(QMainWindow& window, QMainWindow& docks, const QSettings& settings) {
    // restoreGeometry moves a window whose place lies off every screen back onto one.
    if (const QByteArray geometry = settings.value(GeometryKey).toByteArray(); !geometry.isEmpty())
        window.restoreGeometry(geometry);
    // restoreState finds docks and toolbars by objectName, so they must exist with their names
    // before this call.
    if (const QByteArray state = settings.value(StateKey).toByteArray(); !state.isEmpty())
        docks.restoreState(state);
}
