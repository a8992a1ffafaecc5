#pragma once

#include <QImage>

// The application's Dock tile: records what is drawn on it and each reset to
// the application's icon, so windows can report progress there and tests can
// read it back. Never throws.
class DockTile {
public:
    static void reset();                       // back to the application's icon
    static void draw(const QImage &picture);   // the picture now shown
    static int resetCount();
    static QImage current();                   // null after a reset
    static void clearRecord();                 // for tests
};
