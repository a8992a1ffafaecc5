#pragma once

#include "platform/Picture.h"

class PictureBuffer;

// Turning a picture upright from its TIFF orientation tag (1-8), and back again
// before it is saved with that tag. Values outside 2-8 leave the picture alone.
//
// The picture is taken by value: one nobody else shares (moved in) is mirrored
// and half-turned in place, and a quarter turn writes into `spare` when given,
// so a batch needs no new full-size buffer per picture.
namespace Orientation {

bool Turns(int orientation);
Picture TurnUpright(Picture picture, int orientation, PictureBuffer *spare = nullptr);
// The exact inverse of TurnUpright for the same value.
Picture TurnBack(Picture picture, int orientation, PictureBuffer *spare = nullptr);

} // namespace Orientation
