#include "app/EngineCalls.h"

#include "app/importantWindow.h"
#include "core/ErrorReporter.h"
#include "engine/WatermarkingClass.h"
#include "platform/ApplicationQuit.h"

namespace {
bool askFirstRunWarning()
{
    importantWindow window;
    return window.DisplayWarning();
}
} // namespace

void EngineCalls::connectEngine(WatermarkingClass &)
{
}

void EngineCalls::LoadPreferences(WatermarkingClass &engine)
{
    if (!engine.seenWarningDialog) {
        if (askFirstRunWarning())
            engine.seenWarningDialog = true;
        else
            ApplicationQuit::request(0);
    }
}

void EngineCalls::SavePreferences(WatermarkingClass &)
{
}

void EngineCalls::InstallSampleSet(WatermarkingClass &engine)
{
    engine.InstalledSampleSet = true;
}

void EngineCalls::ExtractWatermarkBundle(WatermarkingClass &, const FolderItem &bundle, bool)
{
    ErrorReporter::LogItem(QStringLiteral("Installing the bundle ") + bundle.absolutePath());
}
