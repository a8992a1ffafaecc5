#pragma once

// Installs the on-screen dialog, file-chooser and system icon services; call once after the
// QApplication exists.
class PlatformWidgets {
public:
    static void installServices();
};
