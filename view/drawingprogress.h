#pragma once

#include <QtGlobal>
#include <functional>

// What a drawing is doing: making the circles and labels of the points, the lines and labels of
// the edges, or filing the elements by place.
enum class DrawingStage { Points, Edges, Index };

// Hears how far a drawing has come: `done` of `total` points or edges drawn, or elements filed.
// Returns false to cancel the drawing.
using DrawingProgress = std::function<bool(DrawingStage stage, qint64 done, qint64 total)>;
