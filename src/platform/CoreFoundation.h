#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <cstdint>

// A small stand-in for the system's shared object store: reference-counted
// values addressed by 32-bit handles (0 is none). Nothing here reads outside
// data; it carries values between the platform layer and the conversions that
// turn them into the program's own. Unknown handles read as empty; they never crash.
class CoreFoundation {
public:
    using Ref = std::int32_t;

    enum TypeID : int { kNone = 0, kNumber = 22, kString = 7, kBoolean = 21, kArray = 19, kDictionary = 18,
                        kDate = 42, kData = 20, kURL = 29 };
    // Number type codes.
    enum NumberType : int { SInt8 = 1, SInt16 = 2, SInt32 = 3, SInt64 = 4, Float32 = 5, Float64 = 6, Char = 7,
                            Short = 8, Int = 9, Long = 10, LongLong = 11, Float = 12, Double = 13, CFIndex = 14 };
    static constexpr std::uint32_t kStringEncodingUTF8 = 0x08000100;

    // Creation: each returns a new reference with a count of one.
    static Ref createString(const QString &text);
    static Ref createNumber(int numberType, const void *value); // value laid out as the type, machine order
    static Ref createBoolean(bool value);
    static Ref createArray(const QList<Ref> &elements);                  // retains the elements
    static Ref createDictionary(const QList<QPair<Ref, Ref>> &entries);  // retains keys and values
    static Ref createDate(double absoluteTime);
    static Ref createData(const QByteArray &bytes);
    // A new reference for a plain value (text, number, Boolean, list, map, date); 0 for none.
    static Ref createFromVariant(const QVariant &value);

    static int getTypeID(Ref ref);
    static void retain(Ref ref);
    static void release(Ref ref);
    static int retainCount(Ref ref); // 0 once freed or never made

    static long stringGetLength(Ref ref);                                        // UTF-16 units
    static long stringGetMaximumSizeForEncoding(long length, std::uint32_t encoding);
    static bool stringGetCString(Ref ref, char *buffer, long bufferSize, std::uint32_t encoding);

    static int numberGetType(Ref ref);
    static long numberGetByteSize(Ref ref);
    static bool numberGetValue(Ref ref, int numberType, void *buffer);
    static int numberTypeSize(int numberType); // 0 for an unknown code

    static bool booleanGetValue(Ref ref);

    static long arrayGetCount(Ref ref);
    static Ref arrayGetValueAtIndex(Ref ref, long index);

    static long dictionaryGetCount(Ref ref);
    // Fills keys and values (each `count` references) in the store's order.
    static void dictionaryGetKeysAndValues(Ref ref, Ref *keys, Ref *values);

    static double dateGetAbsoluteTime(Ref ref);
};
