// The error report text: header, footer, sizes, the hash, exception names and
// the report file's records.
#include "core/ErrorReportExceptions.h"
#include "core/ErrorReportServices.h"
#include "core/ErrorReporter.h"
#include "core/Localized.h"
#include "platform/FunctionNotFoundException.h"
#include "platform/NilObjectException.h"
#include "platform/UserFolders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cxxabi.h>
#include <execinfo.h>

#include <cmath>
#include <cstdlib>
#include <typeinfo>

namespace {

const QString kEol = QStringLiteral("\n");

// ------------------------------------------------------------ exceptions

template <class T>
bool isA(const std::exception *e)
{
    return dynamic_cast<const T *>(e) != nullptr;
}

struct ExceptionClass {
    int group;
    bool (*matches)(const std::exception *);
    const char *name;
};

// Tested group by group in this order; a match in group 2 replaces one in group 1.
constexpr ExceptionClass kExceptionClasses[] = {
    {1, isA<FunctionNotFoundException>, "13 FunctionNotFoundException"},
    {1, isA<SpotlightException>, "17 SpotlightException"},
    {1, isA<ThreadAlreadyRunningException>, "18 ThreadAlreadyRunningException"},
    {2, [](const std::exception *e) { return isA<IllegalCastException>(e) || isA<std::bad_cast>(e); }, "6 illegalCastException"},
    {2, isA<InvalidParentException>, "14 InvalidParentException"},
    {2, isA<KeyNotFoundException>, "7 KeyNotFoundException"},
    {2, isA<NilObjectException>, "1 nilObjectException"},
    {2, isA<OLEException>, "12 OLEException"},
    {2, [](const std::exception *e) { return isA<OutOfBoundsException>(e) || isA<std::out_of_range>(e); }, "2 OutOfBoundsException"},
    {2, [](const std::exception *e) { return isA<OutOfMemoryException>(e) || isA<std::bad_alloc>(e); }, "3 OutOfMemoryException"},
    {2, isA<RegistryAccessErrorException>, "10 RegistryAccessErrorException"},
    {2, isA<StackOverflowException>, "4 StackOverflowException"},
    {2, isA<TypeMismatchException>, "5 TypeMismatchException"},
    {2, isA<UnsupportedFormatException>, "8 UnsupportedFormatException"},
};

QString className(const std::exception *e)
{
    QString name = QStringLiteral("0 Unknown Exception");
    for (int group : {1, 2}) {
        for (const ExceptionClass &c : kExceptionClasses) {
            if (c.group == group && c.matches(e)) {
                name = QString::fromLatin1(c.name);
                break;
            }
        }
    }
    return name;
}

QString demangledFrame(const char *symbol)
{
    // "binary(mangled+0x12) [0xaddr]": show the demangled name where there is one.
    const QString text = QString::fromLocal8Bit(symbol);
    const int open = text.indexOf(QLatin1Char('(')), plus = text.indexOf(QLatin1Char('+'), open);
    if (open < 0 || plus <= open + 1)
        return text;
    const QByteArray mangled = text.mid(open + 1, plus - open - 1).toLatin1();
    int status = 0;
    char *plain = abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status);
    if (status != 0 || !plain)
        return text;
    const QString result = text.left(open + 1) + QString::fromLocal8Bit(plain) + text.mid(plus);
    std::free(plain);
    return result;
}

} // namespace

// ------------------------------------------------------------ RuntimeException

RuntimeException::RuntimeException(const QString &message, int errorNumber)
    : std::runtime_error(message.toStdString()), m_message(message), m_errorNumber(errorNumber)
{
    m_frameCount = backtrace(m_frames.data(), int(m_frames.size()));
}

QStringList RuntimeException::stack() const
{
    QStringList out;
    char **symbols = backtrace_symbols(m_frames.data(), m_frameCount);
    if (!symbols)
        return out;
    for (int i = 0; i < m_frameCount; ++i)
        out.append(demangledFrame(symbols[i]));
    std::free(symbols);
    return out;
}

ErrorReportServices ErrorReportServices::defaults()
{
    ErrorReportServices s;
    s.machineInformation = [] { return std::make_unique<MachineInformation>(); };
    s.newReportSender = [] { return static_cast<ReportSender *>(nullptr); };
    s.beep = [] {};
    return s;
}

ErrorReportServices &ErrorReportServices::current()
{
    static ErrorReportServices services = defaults();
    return services;
}

// ------------------------------------------------------------ texts

#define GLM_REPORT_TEXT(Name, English) \
    QString ErrorReporter::Name() { return Localized("ErrorReporter." #Name, QStringLiteral(English)); }

GLM_REPORT_TEXT(SendReport, "Send Report")
GLM_REPORT_TEXT(CloseDialog, "Close Dialog")
GLM_REPORT_TEXT(QuitCaption, "Quit <appname>")
GLM_REPORT_TEXT(DisplayMessage,
                "<AppName> encountered an error. Please send this error report to <AppPublisher> along with an "
                "explanation of what you were doing at the time the error occurred.")
GLM_REPORT_TEXT(CrashMessageText, "<appName> crashed or was force quite last time it was used.")
GLM_REPORT_TEXT(CrashExplaination, "<appName> has detected that it crashed or was force quit last time it was used.")
GLM_REPORT_TEXT(CrashMessageTextWithAPE,
                "WARNING unsanity haxies have been detcted on this computer, if <appName> continues to crash then "
                "un-install all unsanity haxies.")
GLM_REPORT_TEXT(CrashexplainationWithAPE,
                "<AppName> has detected that it crashed or was force quit last time it was used. <appName> has "
                "detected the presence of \"unsanity haxies\", which have been proven to compromise the stability of "
                "other applications. Should problems continue to occur on this computer we advise all unsanity "
                "haxies be removed from this computer.")
GLM_REPORT_TEXT(SendReportAvailable,
                "If the application crashed please click on \"Send Report\" to send the crash report to <appPublisher>.")

#undef GLM_REPORT_TEXT

// ------------------------------------------------------------ header and footer

QString ErrorReporter::MyFileSize(double size)
{
    struct Row {
        double below, divisor;
        int decimals;
        const char *unit;
    };
    static constexpr Row kRows[] = {
        {1024.0, 1.0, 0, " Byte"},
        {1048576.0, 1024.0, 0, " KB"},
        {1073741824.0, 1048576.0, 0, " MB"},
        {1099511627776.0, 1073741824.0, 1, " GB"},
        {INFINITY, 1099511627776.0, 1, " TB"},
    };
    for (const Row &row : kRows) {
        if (size < row.below || std::isinf(row.below)) {
            const double q = size / row.divisor;
            const QString number = row.decimals == 0 ? QString::number(std::round(q), 'f', 0)
                                                     : QString::number(std::round(q * 10) / 10, 'f', 1);
            return number + QLatin1String(row.unit);
        }
    }
    return QString();
}

QString ErrorReporter::MakeHash(const QString &text)
{
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5);
    QString out;
    for (char byte : digest)
        out += QString::number(uchar(byte), 16);
    return out;
}

QString ErrorReporter::ReportHeader()
{
    auto info = ErrorReportServices::current().machineInformation();
    QString text;
    if (info->IsAPEinstalled()) {
        static const char *const kBanner[] = {
            "##  ##  ##  ##  ##  ##  ##  ##  ##  ##  ##  ##  ##  ##  ",
            "#  unsanity haxies are dectected in the memory space  # ",
            " # these are known to cause unusual errors as they     #",
            "#  hack system & other applications code. Removal is  # ",
            " # strongly advised for stability and your security.   #",
            "  ##  ##  ##  ##  ##  ##  ##  ##  ##  ##  ##  ##  ##  # ",
        };
        for (const char *line : kBanner)
            text += QLatin1String(line) + kEol;
        text += kEol;
    }
    const ReportVersion v = Version();
    static const char *const kStages[] = {" D", " A", " B"};
    const QString stage = v.stage >= 0 && v.stage <= 2 ? QLatin1String(kStages[v.stage]) : QString();
    text += QStringLiteral("Command: ") + ExecutableName() + QStringLiteral(" (v%1.%2.%3 %4").arg(v.major).arg(v.minor).arg(v.bug).arg(v.nonRelease)
            + stage + QStringLiteral("/2009.021") + (info->InRosetta() ? QStringLiteral(" Mac Rosetta") : QStringLiteral(" Mac PPC"))
            + QStringLiteral(")") + kEol;
    text += QStringLiteral("Usage: ") + MyFileSize(double(MemoryInUse())) + QStringLiteral(" (")
            + QString::number(LiveObjectCount()) + QStringLiteral(" objects)") + kEol;
    return text;
}

QString ErrorReporter::ReportFooter()
{
    auto info = ErrorReportServices::current().machineInformation();
    return QStringLiteral("Hardware: ") + info->MachineName() + QStringLiteral(", ") + info->CPUType() + QStringLiteral(", ")
           + info->CPUSpeed() + QStringLiteral(", ") + info->InstalledMemory() + kEol
           + QStringLiteral("OS Version: ") + info->OperatingSystem() + kEol
           + QStringLiteral("Quicktime: ") + info->QuickTimeInfo() + kEol
           + QStringLiteral("Location: ") + info->TimeZone() + kEol;
}

// ------------------------------------------------------------ the report

ExceptionDescription ErrorReporter::DescribeException(std::exception_ptr error)
{
    ExceptionDescription d;
    d.className = QStringLiteral("0 Unknown Exception");
    if (!error)
        return d;
    try {
        std::rethrow_exception(error);
    } catch (const RuntimeException &e) {
        d.className = className(&e);
        d.errorNumber = e.errorNumber();
        d.message = e.message();
        d.stack = e.stack();
    } catch (const std::exception &e) {
        d.className = className(&e);
        d.message = QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    return d;
}

QString ErrorReporter::ExceptionName(const ExceptionDescription &e)
{
    QString name = e.className;
    if (e.errorNumber != 0)
        name += QStringLiteral(" (%1)").arg(e.errorNumber);
    if (!e.message.isEmpty())
        name += QStringLiteral(" {") + e.message + QLatin1Char('}');
    return name;
}

ErrorReporter::Report ErrorReporter::BuildExceptionReport(const ExceptionDescription &e, const DebugTrail &trail)
{
    Report r;
    for (const QString &entry : e.stack) {
        const QByteArray bytes = entry.toUtf8();
        if (bytes.size() > 255 && uchar(bytes[0]) < 32)
            continue;
        r.stackText += entry + kEol;
    }
    r.hash = MakeHash(r.stackText);

    QString &t = r.text;
    t = ReportHeader() + kEol;
    t += QStringLiteral("Exception: ") + ExceptionName(e) + kEol;
    t += QStringLiteral("#Stack Trace:") + kEol + r.stackText + kEol;
    if (!trail.entries.isEmpty()) {
        t += QStringLiteral("#Debugging Info:") + kEol;
        for (auto it = trail.entries.crbegin(); it != trail.entries.crend(); ++it)
            t += it->name + (it->step.isEmpty() ? QString() : QLatin1Char('.') + it->step) + kEol;
        t += kEol;
    }
    if (trail.hasVariables()) {
        t += QStringLiteral("#Variables") + kEol;
        for (const auto &[name, value] : trail.variables)
            t += name + QStringLiteral(" = \"") + value + QLatin1Char('"');
        t += kEol;
    }
    const QString info = Settings().AdditionalInformation;
    if (!info.isEmpty())
        t += QStringLiteral("#Additional Information:") + kEol + info + kEol;
    t += ReportFooter() + kEol;
    return r;
}

QString ErrorReporter::ReportRecord(const Report &report, const QDateTime &now)
{
    const double offsetHours = now.offsetFromUtc() / 3600.0;
    const QString offset = (offsetHours < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                           + QString::number(std::fabs(offsetHours), 'f', 2);
    return QStringLiteral("## Error Report created and written to disk at ")
           + now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" (") + offset + QStringLiteral(") ##") + kEol
           + QStringLiteral("ErrorHASH: ") + report.hash + kEol + kEol + report.text;
}

QString ErrorReporter::ReportFilePath()
{
    return QDir(UserFolders::desktop()).filePath(Settings().AppName + QStringLiteral(" Error Report.txt"));
}

bool ErrorReporter::AppendReportRecord(const Report &report)
{
    // A home without a Desktop folder gets one: the report is what the user is asked to send.
    QDir().mkpath(UserFolders::desktop());
    QFile file(ReportFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = ReportRecord(report, QDateTime::currentDateTime()).toUtf8();
    return file.write(bytes) == bytes.size() && file.flush();
}
