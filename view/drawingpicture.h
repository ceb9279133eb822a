#pragma once

#include <QString>

class TopologyDrawing;

// Saves the drawing as it stands (the route's lines included, no selection or other marks a view
// adds) as a picture, by the file's extension: PNG on white or SVG, each covering what is drawn
// with PictureMargin pixels on every side. A PNG larger than MaxPictureMegapixels is scaled down
// to that many pixels. Returns the scale used (1 at full size). The file is written whole or not
// at all: throws ExportError, leaving no file (or the one there before), when it cannot be
// written or its kind is neither.
double saveDrawingPicture(const TopologyDrawing& drawing, const QString& fileName);

inline constexpr double MaxPictureMegapixels = 40;
inline constexpr int PictureMargin = 20;
