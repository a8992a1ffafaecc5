#pragma once

// Installs the on-screen dialog and file-chooser services; call once after the
// QApplication exists.
class PlatformWidgets {
public:
    static void installServices();
};
