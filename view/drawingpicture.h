#pragma once

#include <QString>

class QGraphicsScene;

// Saves the whole drawing as it stands (the route's lines included) as a picture, by the file's
// extension: PNG at the drawing's full size on white, or SVG at its full size. A PNG larger than
// MaxPictureMegapixels is scaled down to that many pixels. Returns the scale used (1 at full
// size). Throws CommandError when the file cannot be written or its kind is neither.
double saveDrawingPicture(QGraphicsScene& scene, const QString& fileName);

inline constexpr double MaxPictureMegapixels = 40;
