#pragma once

#include <QString>
#include <functional>

// Machine and system facts for report headers and footers. Every fact is
// class-wide: the operating-system facts are worked out by the first
// construction in the process and kept; the hardware facts are read from the
// hardware profile again at every call of their accessors. Nothing here throws:
// a source that cannot be read leaves its facts empty (or 0, or 1 for the counts).
class MachineInformation {
public:
    MachineInformation();
    virtual ~MachineInformation() = default;

    virtual bool IsIntelMac();
    virtual double QuicktimeVersion();
    virtual double WindowsMediaPlayerVersion();
    virtual QString QuickTimeInfo();
    virtual QString WindowsMediaPlayerInfo();
    virtual bool WindowsMediaPlayerInstalled();
    virtual bool QuickTimeInstalled();
    virtual int OffsetFromGMT();
    virtual QString TimeZone();
    virtual QString dLanguage();
    virtual bool InRosetta();
    virtual bool IsAPEinstalled();
    virtual QString UserName(bool shortName = true);
    virtual bool isOSXTiger();
    virtual bool IsOSXLeopard();
    virtual bool isWindowsXP();
    virtual bool isWindowsVista();
    virtual QString computerName();

    // Hardware profile.
    virtual void loadSystemProfile();
    virtual QString MachineName();
    virtual QString MachineModel();
    virtual QString BootRomVersion();
    virtual QString BusSpeed();
    virtual QString CPUSpeed();
    virtual double CpuSpeedAsHertz();
    virtual QString CPUType();
    virtual QString InstalledMemory();
    virtual double InstalledMemoryAsBytes();
    virtual QString l2Cache();
    virtual int NumberOfCores();
    virtual int NumberOfProcessors();
    virtual QString SerialNumber();
    virtual QString SMCVersion();
    virtual QString SuddenMotionSensor();

    // The short system tag every report carries: "MAC/PPC/" and the version numbers.
    virtual QString UserAgentSystemInfo();
    // The composed operating-system text (class-wide).
    virtual QString OperatingSystem();

    // Class-wide version facts, left by the first construction.
    static int MajorVersion();
    static int MinorVersion();
    static int BugVersion();
    static QString BuildVersion();

    // Where the facts come from on this system; tests point them elsewhere.
    struct Sources {
        QString osReleasePath;                      // stands in for the system version file
        std::function<QString()> kernelName;        // uname's system name
        std::function<QString()> kernelRelease;     // uname's release
        std::function<QString()> hardwareProfile;   // "Key: value" lines, as the profiler prints them
        std::function<QString()> timeZoneName;      // empty: could not be had
        QString applicationEnhancerPath;
    };
    static Sources defaultSources();
    static void setSources(const Sources &sources);
    // Back to process start: every class-wide value at its initial value.
    static void resetSharedState();

    // The Linux hardware facts written as the profiler's lines.
    static QString linuxHardwareProfile();

private:
    QString iOperatingSystem();
};
