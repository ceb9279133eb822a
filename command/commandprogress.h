#pragma once

#include "searchprogress.h"

#include <QString>
#include <QtGlobal>
#include <memory>

// The progress of long work that counts what it has done (reading a file, storing a graph), with
// a way for the user to stop it.
class WorkProgress {
public:
    virtual ~WorkProgress() = default;
    // Called often with what is done of `total` (-1 when not known); false once the user has
    // asked to stop.
    virtual bool step(qint64 done, qint64 total) = 0;
    // Names the step that runs now.
    virtual void setLabel(const QString& label) = 0;
};

// Makes the progress a command tells while it runs: the window makes its progress windows, a
// test a silent or stopping one. Each progress lives as long as the one stage it tells.
class ProgressFactory {
public:
    virtual ~ProgressFactory() = default;
    // For a search stage (the connectivity check or the wave).
    virtual std::unique_ptr<SearchProgress> searchProgress() = 0;
    // For counted work, first named by `label`.
    virtual std::unique_ptr<WorkProgress> workProgress(const QString& label) = 0;
};
