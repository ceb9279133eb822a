#pragma once

#include <QFileDialog>
#include <QString>

// The program's file dialogs, which read the folders they show but never open a file in them.
//
// The store's engine guards its files against other programs with POSIX record locks, and the
// system drops every such lock of the program on a file as soon as any other handle the program
// has on it is closed. A dialog that opens a file to guess its type (the store's shared-memory
// file has no extension, so it would be opened) leaves the store unguarded: another program then
// takes itself for the store's only user, resets that file under this program's feet, and this
// program's next write fails or crashes.
//
// Opens at `start`, a folder or a file proposed in its folder. Answers the file chosen, or an
// empty text when the user cancels; `chosenFilter` receives the filter that was selected.
QString chooseFile(QWidget* owner, QFileDialog::AcceptMode mode, const QString& caption,
                   const QString& filter, QString* chosenFilter = nullptr,
                   const QString& start = {});
