#include "app/App.h"

#include <gtest/gtest.h>

// The application tests run inside the real application object, without its
// Open event: no start-up sequence, no main window.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    // Closing a test's last window must not end the program's event loops.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
