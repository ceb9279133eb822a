#pragma once

#include <QDialog>

// The instructions built into the program, shown in a window of their own beside the main one
// when no instructions document stands in the working folder.
class HelpWindow final : public QDialog {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* owner);

    // The instructions' text, as built in.
    static QString instructions();
};
