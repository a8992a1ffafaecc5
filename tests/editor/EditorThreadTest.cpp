/*
 * Runs an UpdateThread whose body throws, and checks that Kill still returns with the thread
 * stopped and that the exception is reported.
 */
#include "editor/WatermarkEditorControls.h"

#include "UnhandledRecorder.h"

#include <gtest/gtest.h>

TEST(EditorThread, AnExceptionInTheBodyIsReportedAsUnhandledAndKillStillReturns)
{
    UnhandledRecorder recorder;
    WatermarkEditorControls::UpdateThread thread;
    thread.Run = [] {
        DebugPoint dp("WatermarkEditor", "UpdateThread", QStringLiteral("drawing"));
        throw std::runtime_error("preview failed");
    };
    thread.start();
    // Killed at once: the window thread serves the report while it waits.
    thread.Kill();
    EXPECT_FALSE(thread.isRunning());
    // The report carries the exception's text, then the DebugPoint's three parts joined by dots.
    EXPECT_EQ(recorder.reported, (QStringList{"preview failed", "WatermarkEditor.UpdateThread.drawing"}));
}
