#pragma once

#include "commanderror.h"

#include <QtGlobal>

// What a long search tells the user while it runs, and how the user stops it.
class SearchProgress {
public:
    enum class Phase {
        Connectivity, // the flood of the connectivity check
        Wave,         // the wave search
    };

    virtual ~SearchProgress() = default;

    // Called often while `phase` runs, with the number of points it has reached so far (-1 when
    // not known). Returns false when the user asks to stop; the search then ends with
    // SearchCancelled.
    virtual bool reached(Phase phase, qint64 points) = 0;
};

// The search was stopped by the user. What ran before keeps its effect, as after any error.
class SearchCancelled : public CommandError {
public:
    explicit SearchCancelled(SearchProgress::Phase phase)
        : CommandError(phase == SearchProgress::Phase::Connectivity
                           ? QStringLiteral("已取消连通性检测。")
                           : QStringLiteral("已取消求最短路。")) {}
};
