#pragma once

#include "engine/Placeholders.h"
#include "engine/WatermarkStamp.h"
#include "platform/Picture.h"

#include <memory>

class WatermarkSetObject;
using WatermarkSetPtr = std::shared_ptr<WatermarkSetObject>;

// Renders a set into its watermark (text and picture, plate, rotation, effect,
// translucency). Loads the set's picture into the set on first use, as the
// editor's sets expect; `textOverride` replaces the set's text for this render.
class StyledText;
Picture RenderWatermarkSet(WatermarkSetObject &set, const StyledText *textOverride = nullptr);
// The fields stamping reads.
StampSettings StampSettingsOf(const WatermarkSetObject &set);

// The set a run works with: a private copy of the set in use taken at the start
// of the run, so edits made meanwhile, and per-image texts, stay out of the
// user's set and out of other runs.
class RunSet {
public:
    static std::unique_ptr<RunSet> copyOf(const WatermarkSetPtr &set);
    ~RunSet();

    QString plainText() const;
    Picture render();
    // Rendered with the placeholders of the set's text filled from `source`.
    Picture renderResolved(const PlaceholderSource &source);
    StampSettings stampSettings() const;

private:
    RunSet() = default;
    WatermarkSetPtr m_set;
};
