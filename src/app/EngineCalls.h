#pragma once

#include "platform/FolderItem.h"

class WatermarkingClass;

// The engine's preference and bundle operations, as start-up, the menus and
// opened documents call them.
namespace EngineCalls {
// Gives a new engine the application's answers: the first-run warning window.
void connectEngine(WatermarkingClass &engine);
void LoadPreferences(WatermarkingClass &engine);
void SavePreferences(WatermarkingClass &engine);
void InstallSampleSet(WatermarkingClass &engine);
// askFirst: the engine asks the user before it installs.
void ExtractWatermarkBundle(WatermarkingClass &engine, const FolderItem &bundle, bool askFirst);
} // namespace EngineCalls
