#pragma once

class QMainWindow;
class QSettings;

// The main window's size and place and the state of the docks around its drawing (held by `docks`),
// as the user left them. Nothing else of the window is kept.
void saveWindowState(const QMainWindow& window, const QMainWindow& docks, QSettings& settings);
// Puts back what saveWindowState kept; nothing when nothing was kept. A place off every screen
// of this desktop is left to the window manager.
void restoreWindowState(QMainWindow& window, QMainWindow& docks, const QSettings& settings);
