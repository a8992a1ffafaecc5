#pragma once

#include <QMutex>

// The application's Dock tile. This platform has none, so the tile is a
// recorder: it keeps the progress track drawn last and counts the resets, so
// callers and tests can see what a person would have seen. Nothing here throws.
class DockTile {
public:
    struct State {
        bool trackShown = false;   // a progress track is on the tile
        int value = 0;             // the track's value and maximum
        int maximum = 0;
        int resets = 0;            // the tile went back to the application's plain image
        int updates = 0;           // changes pushed to the screen at once
    };

    // Back to the application's own image, without a track.
    static void ResetIcon();
    // Shows the last change at once.
    static void UpdateNow();
    // Draws a horizontal progress track over the plain image.
    static void DrawProgressTrack(int value, int maximum);

    static State state();
    static void clearForTest();

private:
    static QMutex s_mutex;
    static State s_state;
};
