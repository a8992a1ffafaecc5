#include "core/MachineInformation.h"

#include "TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every fact from sources the test controls, and the class-wide state back at
// process start around each case.
struct MachineFacts : ::testing::Test {
    QTemporaryDir dir;
    QString profile;
    int profileRuns = 0;
    QString zone = "Europe/Berlin";
    int zoneAsks = 0;

    QString osRelease(const QByteArray &text)
    {
        const QString path = dir.filePath("os-release");
        writeFileBytes(path, text);
        return path;
    }

    void use(const QString &osReleasePath, const QString &kernelRelease = "6.1.0-18-amd64")
    {
        MachineInformation::Sources s = MachineInformation::defaultSources();
        s.osReleasePath = osReleasePath;
        s.kernelName = [] { return QString("Linux"); };
        s.kernelRelease = [kernelRelease] { return kernelRelease; };
        s.hardwareProfile = [this] {
            ++profileRuns;
            return profile;
        };
        s.timeZoneName = [this] {
            ++zoneAsks;
            return zone;
        };
        s.applicationEnhancerPath = dir.filePath("ApplicationEnhancer.framework");
        MachineInformation::setSources(s);
        MachineInformation::resetSharedState();
    }

    void TearDown() override
    {
        MachineInformation::setSources(MachineInformation::defaultSources());
        MachineInformation::resetSharedState();
    }
};

} // namespace

TEST_F(MachineFacts, ReleaseFileGivesTheSystemTextAndVersions)
{
    use(osRelease("NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12.4\"\nVERSION=\"12 (bookworm)\"\nBUILD_ID=20240110\n"));
    MachineInformation info;
    EXPECT_EQ(info.OperatingSystem(), "Debian GNU/Linux 12 (bookworm) (20240110)");
    EXPECT_EQ(MachineInformation::MajorVersion(), 12);
    EXPECT_EQ(MachineInformation::MinorVersion(), 4);
    EXPECT_EQ(MachineInformation::BugVersion(), 0);
    EXPECT_EQ(info.UserAgentSystemInfo(), "MAC/PPC/12.4.0");
    EXPECT_TRUE(info.isOSXTiger());
    EXPECT_FALSE(info.IsOSXLeopard());

    // The facts are worked out once: a later object keeps them though the file changed.
    osRelease("NAME=Other\nVERSION_ID=3\n");
    EXPECT_EQ(MachineInformation().OperatingSystem(), "Debian GNU/Linux 12 (bookworm) (20240110)");
}

TEST_F(MachineFacts, WithoutABuildTheKernelReleaseNamesItAndWithoutVersionsTheKernelSpeaks)
{
    use(osRelease("NAME=Arch Linux\nVERSION_ID=rolling\n"), "6.7.2-arch1-1");
    // A first version field that reads as 0 falls back on the kernel's numbers.
    EXPECT_EQ(MachineInformation().OperatingSystem(), "Linux 6.7.2");
    EXPECT_EQ(MachineInformation::BuildVersion(), "6.7.2-arch1-1");

    use(dir.filePath("missing"), "5.10.0");
    EXPECT_EQ(MachineInformation().OperatingSystem(), "Linux 5.10.0");
    EXPECT_EQ(MachineInformation().UserAgentSystemInfo(), "MAC/PPC/5.10.0");

    use(osRelease("NAME=Debian\nVERSION_ID=12\n"));
    // No visible version: two blanks stand between the name and the build.
    EXPECT_EQ(MachineInformation().OperatingSystem(), "Debian  (6.1.0-18-amd64)");
}

TEST_F(MachineFacts, ProfileLinesMapOntoTheHardwareFacts)
{
    use(dir.filePath("missing"));
    struct Case {
        const char *profile;
        QString (MachineInformation::*text)();
        const char *expected;
    };
    const Case cases[] = {
        // The later of two keys of one fact wins.
        {"Model Name: MacBook\nMachine Name: PowerBook G4", &MachineInformation::MachineName, "PowerBook G4"},
        {"Model Identifier: MacBookPro5,1\n", &MachineInformation::MachineModel, "MacBookPro5,1"},
        // A key with more text before the colon matches nothing.
        {"Processor Name (extra): Intel\n", &MachineInformation::CPUType, ""},
        // A value keeps only its text up to a second colon.
        {"  CPU Type  :  PowerPC G4 : 7447A\n", &MachineInformation::CPUType, "PowerPC G4"},
        {"processor speed: 1667 MHz", &MachineInformation::CPUSpeed, "1667 MHz"},
        {"L2 Cache (per processor): 512 KB", &MachineInformation::l2Cache, "512 KB"},
        {"Sudden Motion Sensor:\n      State: Enabled\n", &MachineInformation::SuddenMotionSensor, "Enabled"},
        {"Boot ROM Version: 4.8.7f1", &MachineInformation::BootRomVersion, "4.8.7f1"},
        {"Sudden Motion Sensor:", &MachineInformation::SuddenMotionSensor, ""},
    };
    for (const Case &c : cases) {
        MachineInformation::resetSharedState();
        profile = c.profile;
        MachineInformation info;
        EXPECT_EQ((info.*c.text)(), c.expected) << c.profile;
    }
}

TEST_F(MachineFacts, SpeedsAndMemoryConvertWithTheirUnits)
{
    use(dir.filePath("missing"));
    struct Case {
        const char *line;
        double hertz, bytes;
    };
    const Case cases[] = {
        {"CPU Speed: 2 GHz", 2097152.0, 0},
        {"Processor Speed: 1667 MHz", 1707008.0, 0},
        {"CPU Speed: 2.16 GHz", 2.16 * 1048576.0, 0},
        {"CPU Speed: 12 kHz", 12.0, 0},
        {"Memory: 4 GB", 0, 4294967296.0},
        {"Memory: 2048 MB", 0, 2147483648.0},
        {"Memory: 1 TB", 0, 1099511627776.0},
        {"Memory: 8GB", 0, 8 * 1073741824.0},
    };
    for (const Case &c : cases) {
        MachineInformation::resetSharedState();
        profile = c.line;
        MachineInformation info;
        EXPECT_DOUBLE_EQ(info.CpuSpeedAsHertz(), c.hertz) << c.line;
        EXPECT_DOUBLE_EQ(info.InstalledMemoryAsBytes(), c.bytes) << c.line;
    }
}

TEST_F(MachineFacts, EveryAccessorReadsTheProfileAgainAndCountsStartAtOne)
{
    use(dir.filePath("missing"));
    profile = "Number Of Cores: 4\nnumber of processors: 2\nProcessor Name: Intel Core 2 Duo";
    {
        MachineInformation info;
        EXPECT_EQ(info.NumberOfCores(), 4);
        EXPECT_EQ(info.NumberOfProcessors(), 2);
        EXPECT_TRUE(info.IsIntelMac());
        EXPECT_TRUE(info.InRosetta());
        EXPECT_EQ(profileRuns, 4);
    }
    // A fresh object puts the counts back to 1; a profile without them leaves them there.
    profile = "Processor Name: PowerPC G5";
    MachineInformation info;
    EXPECT_EQ(info.NumberOfCores(), 1);
    EXPECT_FALSE(info.InRosetta());

    // An unreadable profile leaves every fact at what it held.
    profile.clear();
    MachineInformation::resetSharedState();
    MachineInformation empty;
    EXPECT_EQ(empty.MachineName(), "");
    EXPECT_EQ(empty.NumberOfProcessors(), 1);
    EXPECT_EQ(empty.InstalledMemoryAsBytes(), 0.0);
}

TEST_F(MachineFacts, FixedAnswersAndTheCachedTimeZone)
{
    use(dir.filePath("missing"));
    MachineInformation info;
    EXPECT_FALSE(info.QuickTimeInstalled());
    EXPECT_EQ(info.QuicktimeVersion(), 0.0);
    EXPECT_EQ(info.QuickTimeInfo(), "Not Available");
    EXPECT_EQ(info.WindowsMediaPlayerVersion(), -1.0);
    EXPECT_EQ(info.WindowsMediaPlayerVersion(), -1.0);
    EXPECT_EQ(info.WindowsMediaPlayerInfo(), "Not avilable");
    EXPECT_FALSE(info.WindowsMediaPlayerInstalled() || info.isWindowsXP() || info.isWindowsVista());
    EXPECT_EQ(info.dLanguage(), "");
    EXPECT_FALSE(info.IsAPEinstalled());
    EXPECT_FALSE(info.UserName(true).isEmpty());

    // A failed answer is not kept; a good one is asked for once.
    zone.clear();
    EXPECT_EQ(info.TimeZone(), "");
    zone = " Europe/Berlin ";
    EXPECT_EQ(info.TimeZone(), "Europe/Berlin");
    EXPECT_EQ(info.TimeZone(), "Europe/Berlin");
    EXPECT_EQ(zoneAsks, 2);
}

TEST_F(MachineFacts, TheLinuxProfileReadsAsTheProfilersLines)
{
    // Whatever this machine has, its profile parses into facts without failing.
    const QString text = MachineInformation::linuxHardwareProfile();
    for (const QString &line : text.split('\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(line.contains(": ")) << qPrintable(line);
    MachineInformation::resetSharedState();
    MachineInformation info;
    if (text.contains("Memory: ")) {
        EXPECT_GT(info.InstalledMemoryAsBytes(), 0.0);
    }
    EXPECT_GE(info.NumberOfCores(), 1);
}
