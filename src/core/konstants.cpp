#include "core/konstants.h"

#include "core/Localized.h"

QString konstants::kDeleteWatermarkSingle() { return Localized("konstants.kDeleteWatermarkSingle", QStringLiteral("Delete Watermark")); }
QString konstants::kDeleteWatermarkPlural() { return Localized("konstants.kDeleteWatermarkPlural", QStringLiteral("Delete Watermarks")); }
QString konstants::kBundleSelectedWatermarkSingle() { return Localized("konstants.kBundleSelectedWatermarkSingle", QStringLiteral("Bundle Watermark...")); }
QString konstants::kBundleSelectedWatermarkPlural() { return Localized("konstants.kBundleSelectedWatermarkPlural", QStringLiteral("Bundle Watermarks...")); }
QString konstants::kUpdating() { return Localized("konstants.kUpdating", QStringLiteral("Updating...")); }
QString konstants::kApply() { return Localized("konstants.kApply", QStringLiteral("Apply")); }
