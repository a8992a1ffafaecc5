/*
 * Tests SafeFile's writers with both kinds of temporary file. New files must get the mode the
 * umask allows, and replaced files keep their own mode. A pending file must stay out of the folder
 * until it is published, and publishing never overwrites an existing name. removeLeftovers must
 * delete only stale files that match the program's temporary pattern. The parameterized suite sets
 * the process-wide unnamed-files switch in SetUp and restores it to true in TearDown, so tests
 * that follow see the default.
 */
#include "core/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

namespace {

// Keeps only the permission and special bits; if stat fails, the zero-initialised struct yields 0.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

QStringList entries(const QString &folder)
{
    // Hidden is included so dot-prefixed temporary files appear, and sorting by name keeps list
    // comparisons independent of directory order.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Both kinds of temporary file: unnamed, and the named kind of file systems without.
class SafeFileKinds : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { SafeFile::setUnnamedFilesAllowed(GetParam()); }
    void TearDown() override { SafeFile::setUnnamedFilesAllowed(true); }
    QTemporaryDir dir;
};

} // namespace

TEST_P(SafeFileKinds, NewFilesTakeTheUmaskAndReplacedFilesKeepTheirMode)
{
    struct Case {
        mode_t umask;
        mode_t expected;
    } cases[] = {{022, 0644}, {002, 0664}, {077, 0600}, {0, 0666}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.umask);
        // The umask is process-wide, so the saved value is put back right after both writes,
        // before later cases and tests run.
        const mode_t saved = ::umask(c.umask);
        // The umask is part of each name, so every case creates fresh files instead of replacing
        // an earlier case's.
        const QString a = dir.filePath(QStringLiteral("a%1").arg(c.umask)), b = dir.filePath(QStringLiteral("b%1").arg(c.umask));
        EXPECT_TRUE(SafeFile::writeBytes(a, "a"));
        EXPECT_EQ(SafeFile::writeNewBytes(b, "b"), SafeFile::NewFile::Written);
        ::umask(saved);
        EXPECT_EQ(modeOf(a), c.expected);
        EXPECT_EQ(modeOf(b), c.expected);
    }

    // A replaced file keeps the permissions its owner gave it.
    const QString kept = dir.filePath("kept");
    ASSERT_TRUE(SafeFile::writeBytes(kept, "one"));
    ::chmod(QFile::encodeName(kept).constData(), 0640);
    ASSERT_TRUE(SafeFile::writeBytes(kept, "two"));
    EXPECT_EQ(modeOf(kept), mode_t(0640));
}

TEST_P(SafeFileKinds, APendingFileNeverShowsAndGoesWithoutPublishing)
{
    const QString target = dir.filePath("photo.jpg");
    {
        SafeFile::PendingFile pending(target);
        ASSERT_TRUE(pending.isOpen());
        pending.device().write("half a picture");
        pending.device().waitForBytesWritten(0);
        // Unnamed, a kill now leaves nothing in the folder at all.
        if (GetParam())
            EXPECT_TRUE(entries(dir.path()).isEmpty());
    }
    // Leaving the scope without publishing must remove the named kind of file too, so the folder
    // is empty in both modes.
    EXPECT_TRUE(entries(dir.path()).isEmpty());

    SafeFile::PendingFile whole(target);
    whole.device().write("whole");
    EXPECT_EQ(whole.publishNew(), SafeFile::NewFile::Written);
    SafeFile::PendingFile second(target);
    second.device().write("second");
    // publishNew refuses a name that already exists, so the file keeps the first content, "whole".
    EXPECT_EQ(second.publishNew(), SafeFile::NewFile::NameTaken);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "whole");
}

INSTANTIATE_TEST_SUITE_P(Unnamed, SafeFileKinds, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(Named, SafeFileKinds, ::testing::Values(false));

TEST(SafeFile, LeftoversOfAKilledWriteAreRemovedOnlyWhenStale)
{
    QTemporaryDir dir;
    auto make = [&](const char *name, bool stale) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        if (stale) {
            // Sets both access and modification times to a fixed old value so the file counts as
            // stale.
            const utimbuf old{1000000000, 1000000000};
            ::utime(QFile::encodeName(path).constData(), &old);
        }
    };
    make(".glimmerlay-a1B2c3.tmp", true);   // a killed run's
    make(".glimmerlay-d4E5f6.tmp", false);  // a write going on now
    make(".glimmerlay-notes.tmp", true);    // not this program's pattern
    make("photo.jpg", true);
    // Only the stale file matching the pattern's six-character form is removed: the fresh one, the
    // off-pattern one and the ordinary file stay.
    EXPECT_EQ(SafeFile::removeLeftovers(dir.path()), 1);
    EXPECT_EQ(entries(dir.path()), (QStringList{".glimmerlay-d4E5f6.tmp", ".glimmerlay-notes.tmp", "photo.jpg"}));
}
