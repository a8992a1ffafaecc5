#pragma once

#include "platform/Picture.h"

// Turning a picture upright from its TIFF orientation tag (1-8), and back again
// before it is saved with that tag. Values outside 2-8 leave the picture alone.
namespace Orientation {

bool Turns(int orientation);
Picture TurnUpright(const Picture &picture, int orientation);
// The exact inverse of TurnUpright for the same value.
Picture TurnBack(const Picture &picture, int orientation);

} // namespace Orientation
