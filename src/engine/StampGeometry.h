#pragma once

#include <QPoint>
#include <QSize>
#include <optional>

// Where and how large a watermark lands on an image; plain arithmetic so the
// stamp itself stays a loop of draws. Int() of the system truncates toward zero.
namespace StampGeometry {

constexpr int kMaxOffset = 255;
constexpr int kMaxScale = 100;
// A stamp smaller than this on either side is not drawn.
constexpr int kMinimumSide = 10;

// OffSetX as pixels: the fraction offsetX/255 of the square root of the image's area.
int Offset(QSize image, int offsetX);
// The top-left corner for placement code 0-8; any other code gives (0, 0).
QPoint Placement(int location, QSize image, QSize stamp, int offsetX);
// The watermark fitted, aspect kept, into scaleValue percent of the image's sides.
QSize FitToImage(QSize image, QSize watermark, int scaleValue);
// Tiles run edge to edge from the top-left corner; both counts include one
// extra column and row that the image clips.
struct Tiles {
    int cols;
    int rows;
};
Tiles TileGrid(QSize image, QSize stamp);

} // namespace StampGeometry
