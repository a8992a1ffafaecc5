#include "sets/BinaryDictionary.h"
#include "sets/XMLDictionary.h"

#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray hex(const char *h) { return QByteArray::fromHex(h); }
QByteArray magic() { return QByteArray("bdictobv"); }
// The "Root" entry's key as stored.
QByteArray rootKey() { return hex("04000000") + "Root"; }

DictionaryPtr parse(const QByteArray &bytes) { return BinaryDictionary::BinaryDictionaryFromString(bytes); }

} // namespace

TEST(BinaryDictionary, WorkedExamplesByteForByte)
{
    auto one = Dictionary::create();
    one->setValue("Name", "abc");
    const QByteArray expected = magic() + rootKey() + hex("12 01000000") + hex("04000000") + "Name" + hex("08 03000000") + "abc";
    EXPECT_EQ(expected.size(), 37);
    EXPECT_EQ(BinaryDictionary::BinaryStringFromDictionary(one), expected);
    EXPECT_EQ(*parse(expected), *one);

    const QByteArray empty = BinaryDictionary::BinaryStringFromDictionary(Dictionary::create());
    EXPECT_EQ(empty, magic() + rootKey() + hex("12 00000000"));
    ASSERT_TRUE(parse(empty));
    EXPECT_EQ(parse(empty)->Count(), 0);

    const QByteArray nil = BinaryDictionary::BinaryStringFromDictionary(nullptr);
    EXPECT_EQ(nil, magic() + rootKey() + hex("00"));
    EXPECT_EQ(parse(nil), nullptr);
}

TEST(BinaryDictionary, ValuePayloads)
{
    struct Case {
        const char *what;
        DictValue value;
        QByteArray payload;   // type byte and payload
        DictValue readBack;
    };
    const QDateTime d2026(QDate(2026, 3, 4), QTime(5, 6, 7));
    const QDateTime d255(QDate(255, 1, 2), QTime(0, 0, 0));
    const Case cases[] = {
        {"integer", DictValue(-2), hex("02 FEFFFFFF"), DictValue(-2)},
        {"int64 narrows to 4 bytes", DictValue(int64_t(7)), hex("03 07000000"), DictValue(7)},
        {"single reads as double", DictValue(0.5f), hex("04 0000003F"), DictValue(0.5)},
        {"double", DictValue(1.0), hex("05 000000000000F03F"), DictValue(1.0)},
        {"date year 2026", DictValue(d2026), hex("07 07F1 03 04 05 06 07"), DictValue(d2026)},
        {"date year 255", DictValue(d255), hex("07 0100 01 02 00 00 00"), DictValue(d255)},
        {"boolean", DictValue(true), hex("0B 01"), DictValue(true)},
        {"colour as code 23", DictValue(QColor(255, 128, 0)), hex("17 FF00 8000 0000"), DictValue(QColor(255, 128, 0))},
        {"unstored object", DictValue(OtherObject{"Picture"}), hex("00"), DictValue()},
        {"file reference", DictValue(FolderItem("/tmp/a")), hex("16 06000000") + "/tmp/a", DictValue(FolderItem("/tmp/a"))},
    };
    for (const auto &c : cases) {
        auto d = Dictionary::create();
        d->setValue("k", c.value);
        d->setValue("after", "ok");
        const QByteArray bytes = BinaryDictionary::BinaryStringFromDictionary(d);
        const QByteArray entry = hex("01000000") + "k" + c.payload;
        EXPECT_TRUE(bytes.contains(entry)) << c.what;
        const auto back = parse(bytes);
        ASSERT_TRUE(back) << c.what;
        EXPECT_EQ(back->Value("k"), c.readBack) << c.what;
        EXPECT_EQ(back->Value("after").toString(), "ok") << c.what;
    }
}

TEST(BinaryDictionary, ReadOnlyCodes)
{
    struct Case {
        const char *what;
        QByteArray payload;
        DictValue expected;
    };
    const Case cases[] = {
        {"boolean byte 2 is true", hex("0B 02"), DictValue(true)},
        {"one-byte colour", hex("10 FF8000"), DictValue(QColor(255, 128, 0))},
        {"unknown code reads as text", hex("63 02000000") + "hi", DictValue("hi")},
    };
    for (const auto &c : cases) {
        const QByteArray bytes = magic() + rootKey() + hex("12 01000000") + hex("01000000") + "k" + c.payload;
        const auto d = parse(bytes);
        ASSERT_TRUE(d) << c.what;
        EXPECT_EQ(d->Value("k"), c.expected) << c.what;
    }
}

TEST(BinaryDictionary, CollectionsAndSharedDictionaries)
{
    auto items = Collection::create();
    items->Add(1);
    items->Add("two");
    items->Add(true);
    auto inner = Dictionary::create();
    inner->setValue("x", 1);
    auto top = Dictionary::create();
    top->setValue("list", items);
    top->setValue("first", inner);
    top->setValue("second", inner);   // the same object again: written empty
    top->setValue("self", top);       // contains itself: written empty
    top->setValue("tail", "end");
    const QByteArray bytes = BinaryDictionary::BinaryStringFromDictionary(top);
    top->Remove("self");   // break the cycle for the leak checker

    EXPECT_TRUE(bytes.contains(hex("04000000") + "list" + hex("14 03000000") + hex("00000000 02 01000000")));
    const auto back = parse(bytes);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->Value("list").collection());
    EXPECT_EQ(*back->Value("list").collection(), *items);
    EXPECT_EQ(back->Value("first").dictionary()->Count(), 1);
    EXPECT_EQ(back->Value("second").dictionary()->Count(), 0);
    EXPECT_EQ(back->Value("self").dictionary()->Count(), 0);
    EXPECT_EQ(back->Value("tail").toString(), "end");

    // A collection holding itself ends as well.
    auto loop = Collection::create();
    loop->Add(loop);
    auto holder = Dictionary::create();
    holder->setValue("loop", loop);
    EXPECT_TRUE(parse(BinaryDictionary::BinaryStringFromDictionary(holder)));
    const_cast<std::vector<DictValue> &>(loop->items()).clear();

    // Each call starts afresh: the same tree twice gives equal bytes.
    EXPECT_EQ(BinaryDictionary::BinaryStringFromDictionary(top), BinaryDictionary::BinaryStringFromDictionary(top));
}

TEST(BinaryDictionary, DamagedInputIsRefused)
{
    const QByteArray good = BinaryDictionary::BinaryStringFromDictionary([] {
        auto d = Dictionary::create();
        d->setValue("Name", "abc");
        return d;
    }());
    QByteArray deep = magic() + rootKey();
    for (int i = 0; i < 100000; ++i) deep += hex("12 01000000 00000000");
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"short magic", "bdict"},
        {"other magic", "bdictobX" + good.mid(8)},
        {"magic only", magic()},
        {"first key not Root", magic() + hex("04000000") + "Rooz" + hex("12 00000000")},
        {"root of another type", magic() + rootKey() + hex("08 01000000") + "x"},
        {"truncated inside a value", good.left(good.size() - 1)},
        {"truncated in a key", good.left(20)},
        {"key length past the end", magic() + hex("FFFFFF7F") + "Root"},
        {"negative key length", magic() + hex("FFFFFFFF") + "Root"},
        {"entry count past the end", magic() + rootKey() + hex("12 FFFFFF7F")},
        {"negative entry count", magic() + rootKey() + hex("12 FFFFFFFF")},
        {"collection count past the end", magic() + rootKey() + hex("12 01000000 01000000") + "k" + hex("14 00000010")},
        {"string length past the end", magic() + rootKey() + hex("12 01000000 01000000") + "k" + hex("08 FFFFFF7F") + "abc"},
        {"nesting too deep", deep},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_EQ(BinaryDictionary::BinaryDictionaryFromString(c.bytes, &error), nullptr) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    // Bytes after the "Root" entry are not looked at.
    EXPECT_TRUE(parse(good + "trailing garbage"));
}

TEST(BinaryDictionary, SavingReplacesWholeAndKeepsCodes)
{
    TempHome home;
    const QString path = home.file("d.bin");
    auto d = Dictionary::create();
    d->setValue("Name", "a much longer value than the next one");
    const SetsServices::MacCodes type{"glmy", "yund"};
    ASSERT_TRUE(BinaryDictionary::SaveAsBinaryDictionary(FolderItem(path), d, &type));
    d->setValue("Name", "abc");
    const SetsServices::MacCodes other{"TEXT", "ttxt"};
    ASSERT_TRUE(BinaryDictionary::SaveAsBinaryDictionary(FolderItem(path), d, &other));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().size(), 37);
    const auto codes = SetsServices::macCodes(path);
    if (!codes.type.isEmpty()) {   // file systems without extended attributes are fine
        EXPECT_EQ(codes.type, "glmy");
        EXPECT_EQ(codes.creator, "yund");
    }
    EXPECT_EQ(*BinaryDictionary::OpenAsBinaryDictionary(FolderItem(path)), *d);

    // A target that cannot be written: reported, nothing shown when the caller asks for the reason.
    QString error;
    EXPECT_FALSE(BinaryDictionary::SaveAsBinaryDictionary(FolderItem(home.file("missing/folder/d.bin")), d, nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(BinaryDictionary::OpenAsBinaryDictionary(FolderItem(home.file("missing.bin"))), nullptr);
}

TEST(DictionaryFiles, OversizedFilesAreRefusedWithoutReading)
{
    TempHome home;
    // Sparse files: large on paper, nothing on disk.
    const QString bin = home.file("huge.glmy"), xml = home.file("huge.xml");
    for (const QString &path : {bin, xml}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(path == bin ? QByteArray("bdictobv") : QByteArray("<xmldict>"));
        ASSERT_TRUE(f.resize(qint64(600) * 1024 * 1024));
    }
    QString error;
    EXPECT_EQ(BinaryDictionary::OpenAsBinaryDictionary(FolderItem(bin), &error), nullptr);
    EXPECT_TRUE(error.contains("too large"));
    Dictionary d;
    EXPECT_FALSE(XMLDictionary::LoadXML(d, FolderItem(xml)));
}
