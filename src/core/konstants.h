#pragma once

#include <QString>

// Texts shared by the menu bar and the watermark editor.
class konstants {
public:
    static QString kDeleteWatermarkSingle();
    static QString kDeleteWatermarkPlural();
    static QString kBundleSelectedWatermarkSingle();
    static QString kBundleSelectedWatermarkPlural();
    static QString kUpdating();
    static QString kApply();
};
