#pragma once

#include <QPoint>
#include <utility>
#include <vector>

// Places `count` points joined by `edges` (pairs of indices) by Boost Graph's
// Fruchterman-Reingold force-directed layout, scaled into a canvas of `width` x `height` pixels
// with a margin. The same graph is always laid out the same way.
std::vector<QPoint> forceDirectedLayout(int count, const std::vector<std::pair<int, int>>& edges,
                                        int width = 800, int height = 550);
