#pragma once

class QMainWindow;
class QSettings;

// The main window's size and place and its docks' state, as the user left them.
// Nothing else of the window is kept.
void saveWindowState(const QMainWindow& window, QSettings& settings);
// Puts back what saveWindowState kept; nothing when nothing was kept. A place off every screen
// of this desktop is left to the window manager.
void restoreWindowState(QMainWindow& window, const QSettings& settings);
