#pragma once

#include <QString>
#include <QStringList>

// What the program was asked on its command line: help, its version, another store, files to
// import. Read before any window or display is needed.
struct CommandLine {
    // Whether the program ends at once (help, version, a bad option) with `exitCode`, having
    // printed `output` on its standard output and `error` on its standard error.
    bool exitNow = false;
    int exitCode = 0;
    QString output;
    QString error;

    // The store to open instead of the default one, as given; empty for the default.
    QString store;
    // The files to import, each as a new project, in order.
    QStringList files;
};

// Reads `arguments` (the program's name first). A bad option ends the program with code 2.
CommandLine parseCommandLine(const QStringList& arguments);

// The program's version, as --version prints it.
QString programVersion();
