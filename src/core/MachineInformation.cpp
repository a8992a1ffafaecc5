#include "core/MachineInformation.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSysInfo>
#include <QTimeZone>

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cmath>
#include <limits>

namespace {

enum class Fact {
    MachineName, MachineModel, CPUType, Cores, Processors, CPUSpeed, L2Cache, Memory,
    BusSpeed, BootROM, Serial, SMC, SuddenMotion,
};

struct ProfileKey {
    const char *key;
    Fact fact;
};

// The profiler's keys, several naming the same fact.
constexpr ProfileKey kProfileKeys[] = {
    {"Model Name", Fact::MachineName},
    {"Machine Name", Fact::MachineName},
    {"Machine Model", Fact::MachineModel},
    {"Model Identifier", Fact::MachineModel},
    {"CPU Type", Fact::CPUType},
    {"Processor Name", Fact::CPUType},
    {"Number Of Cores", Fact::Cores},
    {"Total Number Of Cores", Fact::Cores},
    {"Number of Processors", Fact::Processors},
    {"CPU Speed", Fact::CPUSpeed},
    {"Processor Speed", Fact::CPUSpeed},
    {"L2 Cache", Fact::L2Cache},
    {"L2 Cache (shared)", Fact::L2Cache},
    {"L2 Cache (per processor)", Fact::L2Cache},
    {"Memory", Fact::Memory},
    {"Bus Speed", Fact::BusSpeed},
    {"Boot ROM Version", Fact::BootROM},
    {"Serial Number", Fact::Serial},
    {"SMC Version", Fact::SMC},
    {"Sudden Motion Sensor", Fact::SuddenMotion},
};

struct UnitFactor {
    const char *unit;
    double factor;
};
constexpr UnitFactor kSpeedUnits[] = {{"MHz", 1024.0}, {"GHz", 1048576.0}};
constexpr UnitFactor kMemoryUnits[] = {{"MB", 1048576.0}, {"GB", 1073741824.0}, {"TB", 1099511627776.0}};

struct Shared {
    QMutex mutex;
    // Hardware profile.
    QString mCPUSpeed, mCPUType, mMachineName, mMachineModel;
    int mNumberOfCores = 0;
    QString mInstalledMemory, mSerialNumber, mBusSpeed, mBootROMVersion, mL2Cache, mSMCVersion, mSuddenMotionSensor;
    int mNumberOfProcessors = 0;
    double mInstalledMemoryAsBytes = 0, mCPUSpeedAsHertz = 0;
    double mMediaPlayerInfoCache = 0;
    // Operating system.
    QString TimeZoneCache;
    int MajorVersion = 0, MinorVersion = 0, BugVersion = 0;
    QString BuildVersion, OperatingSystem;
    MachineInformation::Sources sources = MachineInformation::defaultSources();
};

Shared &shared()
{
    static Shared s;
    return s;
}

template <typename T>
T sharedValue(T Shared::*member)
{
    QMutexLocker lock(&shared().mutex);
    return shared().*member;
}

QString readText(const QString &path, qint64 limit = 1 << 20)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.read(limit));
}

// The platform's reading of a text as a number: its leading number, 0 when none.
double leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+')))
        ++end;
    bool point = false;
    while (end < t.size() && (t[end].isDigit() || (!point && t[end] == QLatin1Char('.')))) {
        point = point || t[end] == QLatin1Char('.');
        ++end;
    }
    bool ok = false;
    const double v = t.left(end).toDouble(&ok);
    return ok ? v : 0.0;
}

int toInt32(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(std::trunc(v), double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// The value without its unit, times the unit's factor; another unit leaves the number as read.
template <size_t N>
double withUnit(const QString &value, int unitLength, const UnitFactor (&units)[N])
{
    const double number = leadingNumber(value.left(std::max<qsizetype>(0, value.size() - unitLength)));
    const QString unit = value.right(unitLength);
    for (const UnitFactor &u : units)
        if (unit.compare(QLatin1String(u.unit), Qt::CaseInsensitive) == 0)
            return number * u.factor;
    return number;
}

// The second ":"-separated field, trimmed.
QString secondField(const QString &line)
{
    return line.section(QLatin1Char(':'), 1, 1).trimmed();
}

QString unquoted(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front()) {
        const QChar quote = value.front();
        value = value.mid(1, value.size() - 2);
        if (quote == QLatin1Char('"')) {
            QString out;
            for (qsizetype i = 0; i < value.size(); ++i) {
                if (value[i] == QLatin1Char('\\') && i + 1 < value.size())
                    ++i;
                out += value[i];
            }
            value = out;
        }
    }
    return value;
}

QString utsField(bool release)
{
    struct utsname u;
    if (uname(&u) != 0)
        return QString();
    return QString::fromLocal8Bit(release ? u.release : u.sysname);
}

QString sysFile(const char *path)
{
    return readText(QString::fromLatin1(path), 4096).trimmed();
}

} // namespace

// ------------------------------------------------------------ sources

MachineInformation::Sources MachineInformation::defaultSources()
{
    Sources s;
    s.osReleasePath = QStringLiteral("/etc/os-release");
    s.kernelName = [] { return utsField(false); };
    s.kernelRelease = [] { return utsField(true); };
    s.hardwareProfile = &MachineInformation::linuxHardwareProfile;
    s.timeZoneName = [] { return QString::fromUtf8(QTimeZone::systemTimeZoneId()); };
    s.applicationEnhancerPath = QStringLiteral("/Library/Frameworks/ApplicationEnhancer.framework");
    return s;
}

void MachineInformation::setSources(const Sources &sources)
{
    QMutexLocker lock(&shared().mutex);
    shared().sources = sources;
}

void MachineInformation::resetSharedState()
{
    Shared &s = shared();
    QMutexLocker lock(&s.mutex);
    const Sources sources = s.sources;
    s.mCPUSpeed = s.mCPUType = s.mMachineName = s.mMachineModel = QString();
    s.mInstalledMemory = s.mSerialNumber = s.mBusSpeed = s.mBootROMVersion = QString();
    s.mL2Cache = s.mSMCVersion = s.mSuddenMotionSensor = QString();
    s.mNumberOfCores = s.mNumberOfProcessors = 0;
    s.mInstalledMemoryAsBytes = s.mCPUSpeedAsHertz = s.mMediaPlayerInfoCache = 0;
    s.TimeZoneCache = s.BuildVersion = s.OperatingSystem = QString();
    s.MajorVersion = s.MinorVersion = s.BugVersion = 0;
    s.sources = sources;
}

QString MachineInformation::linuxHardwareProfile()
{
    QStringList lines;
    auto add = [&](const char *key, const QString &value) {
        if (!value.isEmpty())
            lines << QLatin1String(key) + QStringLiteral(": ") + value;
    };
    add("Model Name", sysFile("/sys/devices/virtual/dmi/id/product_name"));
    add("Model Identifier", sysFile("/sys/devices/virtual/dmi/id/product_version"));

    // The processor facts from the kernel's table, one block per logical processor.
    QString model, mhz;
    QSet<QString> packages, cores;
    int logical = 0;
    QString package;
    for (const QString &line : readText(QStringLiteral("/proc/cpuinfo"), 4 << 20).split(QLatin1Char('\n'))) {
        const QString key = line.section(QLatin1Char(':'), 0, 0).trimmed();
        const QString value = line.section(QLatin1Char(':'), 1).trimmed();
        if (key == QLatin1String("processor"))
            ++logical;
        else if (key == QLatin1String("model name") && model.isEmpty())
            model = value;
        else if (key == QLatin1String("cpu MHz") && mhz.isEmpty())
            mhz = value;
        else if (key == QLatin1String("physical id"))
            packages.insert(package = value);
        else if (key == QLatin1String("core id"))
            cores.insert(package + QLatin1Char('/') + value);
    }
    add("Processor Name", model);
    if (!mhz.isEmpty()) {
        const double v = leadingNumber(mhz);
        add("Processor Speed", v >= 1000 ? QString::number(v / 1000.0, 'g', 3) + QStringLiteral(" GHz")
                                         : QString::number(qRound(v)) + QStringLiteral(" MHz"));
    }
    if (!packages.isEmpty())
        add("Number of Processors", QString::number(packages.size()));
    const int coreCount = !cores.isEmpty() ? int(cores.size()) : logical;
    if (coreCount > 0)
        add("Total Number Of Cores", QString::number(coreCount));
    const QString l2 = sysFile("/sys/devices/system/cpu/cpu0/cache/index2/size");
    if (!l2.isEmpty()) {
        const double kb = leadingNumber(l2) * (l2.endsWith(QLatin1Char('M')) ? 1024 : 1);
        add("L2 Cache", kb >= 1024 ? QString::number(kb / 1024, 'g', 3) + QStringLiteral(" MB") : QString::number(kb) + QStringLiteral(" KB"));
    }
    for (const QString &line : readText(QStringLiteral("/proc/meminfo"), 1 << 16).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("MemTotal:")))
            continue;
        const double mb = leadingNumber(line.mid(9)) / 1024.0;
        if (mb > 0)
            add("Memory", mb >= 1024 ? QString::number(mb / 1024.0, 'g', 3) + QStringLiteral(" GB")
                                     : QString::number(qRound(mb)) + QStringLiteral(" MB"));
        break;
    }
    add("Boot ROM Version", sysFile("/sys/devices/virtual/dmi/id/bios_version"));
    add("Serial Number", sysFile("/sys/devices/virtual/dmi/id/product_serial"));
    return lines.join(QLatin1Char('\n'));
}

// ------------------------------------------------------------ construction and the system

MachineInformation::MachineInformation()
{
    Shared &s = shared();
    QMutexLocker lock(&s.mutex);
    s.mNumberOfProcessors = 1;
    s.mNumberOfCores = 1;
    if (s.OperatingSystem.isEmpty())
        s.OperatingSystem = iOperatingSystem();
}

QString MachineInformation::iOperatingSystem()
{
    // Called with the shared lock held.
    Shared &s = shared();
    QString productName, visibleVersion;
    s.BuildVersion.clear();
    const QString release = readText(s.sources.osReleasePath, 1 << 16);
    for (const QString &line : release.split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = unquoted(line.mid(eq + 1));
        if (key == QLatin1String("BUILD_ID")) {
            s.BuildVersion = value;
        } else if (key == QLatin1String("NAME")) {
            productName = value;
        } else if (key == QLatin1String("VERSION")) {
            visibleVersion = value;
        } else if (key == QLatin1String("VERSION_ID")) {
            const QStringList fields = value.split(QLatin1Char('.'));
            s.MajorVersion = toInt32(leadingNumber(fields.value(0)));
            s.MinorVersion = toInt32(leadingNumber(fields.value(1)));
            s.BugVersion = toInt32(leadingNumber(fields.value(2)));
        }
    }
    const QString kernelRelease = s.sources.kernelRelease ? s.sources.kernelRelease() : QString();
    // A system that names no build of its own is identified by its kernel's release.
    if (s.BuildVersion.isEmpty())
        s.BuildVersion = kernelRelease;
    QString text = productName + QLatin1Char(' ') + visibleVersion + QStringLiteral(" (") + s.BuildVersion + QLatin1Char(')');

    if (s.MajorVersion == 0) {
        // No usable release file: the kernel's own name and version numbers.
        const QStringList fields = kernelRelease.split(QLatin1Char('.'));
        s.MajorVersion = toInt32(leadingNumber(fields.value(0)));
        s.MinorVersion = toInt32(leadingNumber(fields.value(1)));
        s.BugVersion = toInt32(leadingNumber(fields.value(2)));
        const QString name = s.sources.kernelName ? s.sources.kernelName() : QString();
        text = (name.isEmpty() ? QStringLiteral("Unknown") : name) + QLatin1Char(' ') + QString::number(s.MajorVersion)
               + QLatin1Char('.') + QString::number(s.MinorVersion) + QLatin1Char('.') + QString::number(s.BugVersion);
    }
    return text;
}

QString MachineInformation::OperatingSystem()
{
    return sharedValue(&Shared::OperatingSystem);
}

int MachineInformation::MajorVersion()
{
    return sharedValue(&Shared::MajorVersion);
}

int MachineInformation::MinorVersion()
{
    return sharedValue(&Shared::MinorVersion);
}

int MachineInformation::BugVersion()
{
    return sharedValue(&Shared::BugVersion);
}

QString MachineInformation::BuildVersion()
{
    return sharedValue(&Shared::BuildVersion);
}

QString MachineInformation::UserAgentSystemInfo()
{
    // The support server reads this tag in the form it has always had.
    return QStringLiteral("MAC/") + QStringLiteral("PPC/") + QString::number(MajorVersion()) + QLatin1Char('.')
           + QString::number(MinorVersion()) + QLatin1Char('.') + QString::number(BugVersion());
}

bool MachineInformation::isOSXTiger()
{
    return MinorVersion() == 4;
}

bool MachineInformation::IsOSXLeopard()
{
    return MinorVersion() == 5;
}

// There is no QuickTime here.
bool MachineInformation::QuickTimeInstalled()
{
    return false;
}

double MachineInformation::QuicktimeVersion()
{
    return 0.0;
}

QString MachineInformation::QuickTimeInfo()
{
    return QuickTimeInstalled() ? QString::number(QuicktimeVersion(), 'f', 2) : QStringLiteral("Not Available");
}

double MachineInformation::WindowsMediaPlayerVersion()
{
    QMutexLocker lock(&shared().mutex);
    if (shared().mMediaPlayerInfoCache == 0)
        shared().mMediaPlayerInfoCache = -1.0;
    return shared().mMediaPlayerInfoCache;
}

QString MachineInformation::WindowsMediaPlayerInfo()
{
    return QStringLiteral("Not avilable");
}

bool MachineInformation::WindowsMediaPlayerInstalled()
{
    return WindowsMediaPlayerVersion() > -1;
}

bool MachineInformation::isWindowsXP()
{
    return false;
}

bool MachineInformation::isWindowsVista()
{
    return false;
}

QString MachineInformation::dLanguage()
{
    return QString();
}

QString MachineInformation::TimeZone()
{
    Shared &s = shared();
    QMutexLocker lock(&s.mutex);
    if (s.TimeZoneCache.isEmpty() && s.sources.timeZoneName)
        s.TimeZoneCache = s.sources.timeZoneName().trimmed();
    return s.TimeZoneCache;
}

int MachineInformation::OffsetFromGMT()
{
    return toInt32(QDateTime::currentDateTime().offsetFromUtc() / 3600.0);
}

QString MachineInformation::UserName(bool shortName)
{
    // The account's login name, or the full name of its comment field.
    const long size = std::max(sysconf(_SC_GETPW_R_SIZE_MAX), 16384L);
    QByteArray buffer(size, 0);
    struct passwd entry;
    struct passwd *found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), size_t(buffer.size()), &found) != 0 || !found)
        return QString();
    if (shortName)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::fromLocal8Bit(found->pw_gecos ? found->pw_gecos : "").section(QLatin1Char(','), 0, 0);
}

QString MachineInformation::computerName()
{
    return QSysInfo::machineHostName();
}

bool MachineInformation::IsAPEinstalled()
{
    const QString path = [] {
        QMutexLocker lock(&shared().mutex);
        return shared().sources.applicationEnhancerPath;
    }();
    const QFileInfo item(path);
    return item.exists() && item.fileName() == QLatin1String("ApplicationEnhancer.framework");
}

// ------------------------------------------------------------ hardware profile

void MachineInformation::loadSystemProfile()
{
    Shared &s = shared();
    std::function<QString()> source;
    {
        QMutexLocker lock(&s.mutex);
        source = s.sources.hardwareProfile;
    }
    const QStringList lines = source ? source().split(QLatin1Char('\n')) : QStringList();
    QMutexLocker lock(&s.mutex);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString key = lines[i].section(QLatin1Char(':'), 0, 0).trimmed();
        const QString value = secondField(lines[i]);
        const ProfileKey *match = nullptr;
        for (const ProfileKey &k : kProfileKeys) {
            if (key.compare(QLatin1String(k.key), Qt::CaseInsensitive) == 0) {
                match = &k;
                break;
            }
        }
        if (!match)
            continue;
        switch (match->fact) {
        case Fact::MachineName: s.mMachineName = value; break;
        case Fact::MachineModel: s.mMachineModel = value; break;
        case Fact::CPUType: s.mCPUType = value; break;
        case Fact::Cores: s.mNumberOfCores = toInt32(leadingNumber(value)); break;
        case Fact::Processors: s.mNumberOfProcessors = toInt32(leadingNumber(value)); break;
        case Fact::CPUSpeed:
            s.mCPUSpeed = value;
            s.mCPUSpeedAsHertz = withUnit(value, 3, kSpeedUnits);
            break;
        case Fact::L2Cache: s.mL2Cache = value; break;
        case Fact::Memory:
            s.mInstalledMemory = value;
            s.mInstalledMemoryAsBytes = withUnit(value, 2, kMemoryUnits);
            break;
        case Fact::BusSpeed: s.mBusSpeed = value; break;
        case Fact::BootROM: s.mBootROMVersion = value; break;
        case Fact::Serial: s.mSerialNumber = value; break;
        case Fact::SMC: s.mSMCVersion = value; break;
        case Fact::SuddenMotion:
            // Its state stands on the next line, which is then read as an ordinary line too.
            s.mSuddenMotionSensor = i + 1 < lines.size() ? secondField(lines[i + 1]) : QString();
            break;
        }
    }
}

#define GLM_PROFILE_ACCESSOR(Type, Name, member) \
    Type MachineInformation::Name() \
    { \
        loadSystemProfile(); \
        return sharedValue(&Shared::member); \
    }

GLM_PROFILE_ACCESSOR(QString, MachineName, mMachineName)
GLM_PROFILE_ACCESSOR(QString, MachineModel, mMachineModel)
GLM_PROFILE_ACCESSOR(QString, BootRomVersion, mBootROMVersion)
GLM_PROFILE_ACCESSOR(QString, BusSpeed, mBusSpeed)
GLM_PROFILE_ACCESSOR(QString, CPUSpeed, mCPUSpeed)
GLM_PROFILE_ACCESSOR(double, CpuSpeedAsHertz, mCPUSpeedAsHertz)
GLM_PROFILE_ACCESSOR(QString, CPUType, mCPUType)
GLM_PROFILE_ACCESSOR(QString, InstalledMemory, mInstalledMemory)
GLM_PROFILE_ACCESSOR(double, InstalledMemoryAsBytes, mInstalledMemoryAsBytes)
GLM_PROFILE_ACCESSOR(QString, l2Cache, mL2Cache)
GLM_PROFILE_ACCESSOR(int, NumberOfCores, mNumberOfCores)
GLM_PROFILE_ACCESSOR(int, NumberOfProcessors, mNumberOfProcessors)
GLM_PROFILE_ACCESSOR(QString, SerialNumber, mSerialNumber)
GLM_PROFILE_ACCESSOR(QString, SMCVersion, mSMCVersion)
GLM_PROFILE_ACCESSOR(QString, SuddenMotionSensor, mSuddenMotionSensor)

#undef GLM_PROFILE_ACCESSOR

bool MachineInformation::IsIntelMac()
{
    return CPUType().contains(QLatin1String("Intel"), Qt::CaseInsensitive);
}

bool MachineInformation::InRosetta()
{
    return IsIntelMac();
}
