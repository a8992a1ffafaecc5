#pragma once

#include <QPixmap>

// The application's icon at a size, for the engine's two windows. The
// application sets its window icon at start-up; until then a system icon stands in.
class ApplicationIcon {
public:
    static QPixmap pixmap(int size);
};
