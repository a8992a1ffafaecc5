#pragma once

#include "platform/Picture.h"

#include <QSize>

class QPainter;

// Two drawing helpers of the application's utility module.
class PartsOfQRXDrawing {
public:
    // An independent 32-bit copy: every colour pixel at full strength (also under
    // transparent parts of the mask) and a copy of the mask. The copy has a new
    // picture's resolution. Null for a null source.
    static Picture Clone(const Picture &source);

    // Paints one list row's background over the cell (0, 0, cell width, height)
    // in style 0 (alternate rows blue), 1 (a light bottom line) or 2 (filled).
    // Always returns false, which the list's paint event hands back.
    static bool DrawListBoxRowBackground(QPainter *g, const QSize &cell, int row, bool selected, int style);
};
