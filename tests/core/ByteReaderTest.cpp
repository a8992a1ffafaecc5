#include "core/ByteReader.h"
#include "core/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ByteReader, ReadsBothOrdersAndRefusesToReadPastTheEnd)
{
    const char raw[] = "\x01\x02\x03\x04\x05";
    ByteReader be(raw, 5, ByteOrder::Big);
    EXPECT_EQ(be.u16(), 0x0102);
    EXPECT_EQ(be.u16(), 0x0304);
    EXPECT_THROW(be.u16(), ByteReaderError);
    EXPECT_EQ(be.pos(), 4u);

    ByteReader le(raw, 5, ByteOrder::Little);
    EXPECT_EQ(le.u32(), 0x04030201u);
    EXPECT_THROW(le.bytes(2), ByteReaderError);
    EXPECT_THROW(le.seek(6), ByteReaderError);
    EXPECT_THROW(le.sub(4, SIZE_MAX), ByteReaderError);
    EXPECT_FALSE(le.contains(UINT64_MAX, 2));
}

TEST(ByteWriter, PatchesInPlaceInEitherOrder)
{
    ByteWriter w(ByteOrder::Little);
    w.u16(0x0102);
    w.u32(0);
    w.put32At(2, 0xAABBCCDD);
    EXPECT_EQ(w.bytes(), QByteArray("\x02\x01\xDD\xCC\xBB\xAA", 6));
}

TEST(SafeFile, FailedWriteLeavesOldFileAndRenameNeverReplaces)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("a.bin");
    ASSERT_TRUE(SafeFile::writeBytes(target, "old"));
    QString error;
    EXPECT_FALSE(SafeFile::write(target, [](QIODevice &d) { d.write("partial"); return false; }, &error));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);

    ASSERT_TRUE(SafeFile::writeBytes(dir.filePath("b.bin"), "b"));
    EXPECT_FALSE(SafeFile::renameNoReplace(dir.filePath("b.bin"), target, &error));
    EXPECT_TRUE(SafeFile::renameNoReplace(dir.filePath("b.bin"), dir.filePath("c.bin")));
}

TEST(SafeFile, NewFilesNeverReplaceAndLeaveNothingBehindOnFailure)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("new.bin");
    EXPECT_EQ(SafeFile::writeNewBytes(target, "first"), SafeFile::NewFile::Written);
    EXPECT_EQ(SafeFile::writeNewBytes(target, "second"), SafeFile::NewFile::NameTaken);
    EXPECT_EQ(SafeFile::writeNew(dir.filePath("other.bin"), [](QIODevice &) { return false; }), SafeFile::NewFile::Failed);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "first");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"new.bin"});
}
