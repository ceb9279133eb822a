#pragma once

#include "workprogress.h"

#include <QPoint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Places `count` points joined by `edges` (pairs of indices) by Boost Graph's
// Fruchterman-Reingold force-directed layout, scaled into a canvas of `width` x `height` pixels
// with a margin. A large graph gets a larger canvas, so that each point keeps about
// LayoutSpacing pixels of room either way. The points start in rings of a breadth-first search,
// the repulsion of all points is approximated through a quadtree and the rounds are bounded
// (LayoutRounds), so the time grows with n log n, not with the square of the number of points.
// The same graph is always laid out the same way. `progress` hears before each round and after
// the last; nullopt when it stops the layout.
std::optional<std::vector<QPoint>>
forceDirectedLayout(int count, const std::vector<std::pair<int, int>>& edges,
                    const CountedProgress& progress = {}, int width = 800, int height = 550);

inline constexpr int LayoutSpacing = 40;
inline constexpr int LayoutRounds = 100;
