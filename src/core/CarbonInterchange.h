#pragma once

#include "platform/CoreFoundation.h"

#include <QDateTime>
#include <QVariant>

// Turns shared-store values into the program's own: text, numbers, Booleans,
// lists (QVariantList), dictionaries (QVariantMap) and dates (UTC QDateTime).
// With `release` set a conversion takes over the caller's reference and releases
// it once read; elements inside an array or dictionary stay their container's.
// A nil result is an invalid QVariant / QDateTime.
class CarbonInterchange {
public:
    using Ref = CoreFoundation::Ref;

    static QString FwString(Ref ref, bool release);
    static double FwNumber(Ref ref, bool release);
    static bool FwBoolean(Ref ref, bool release);
    static QVariant FwObject(Ref ref, bool release);
    static QVariant FwDictionary(Ref ref, bool release);
    static QDateTime FwDate(Ref &ref, bool release);
    static QVariant CFArrayGetValue(Ref array, long index, bool raw, bool release);
    static long CFArrayCount(Ref array);
    static void Release(Ref &ref);
    static void Retain(Ref ref);
    static QDateTime referenceDate();
};
