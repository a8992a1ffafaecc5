#include "core/PartsOfQRX.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <cmath>

namespace {
struct SocketError {
    int code;
    const char *message;
};
constexpr SocketError kSocketErrors[] = {
    {64, "A Firewall has blocked the socket, please disable the firewall."},
    {100, "Networking Software is not Installed correctly"},
    {101, "Connection to the address can not be opened"},
    {102, "Connection closed"},
    {103, "Can not find the IP address of the domain name requested"},
    {104, "Connection closed"},
    {106, "Socket is not ready to send data, yet it is being asked to send data."},
    {107, "Unable to bind to the specified port."},
    {-3211, "Open Transport out of memory"},
    {-3201, "Open Transport Not Found"},
    {-3216, "Open Transport Duplicate found"},
    {-3221, "Invalid Argument"},
    {-3224, "Not a charcter device"},
};

// The leading decimal number of a text (sign allowed), 0 when there is none.
int leadingNumber(const QString &text)
{
    qint64 value = 0;
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    for (; i < text.size() && text[i].isDigit() && value < 100000000; ++i)
        value = value * 10 + text[i].digitValue();
    return int(negative ? -value : value);
}

int leadingHex(const QString &text)
{
    int value = 0;
    for (QChar c : text) {
        const int digit = QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper());
        if (digit < 0)
            break;
        value = value * 16 + digit;
    }
    return value;
}

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}
} // namespace

QString PartsOfQRX::AsString(const QDateTime &date, bool iso)
{
    if (!date.isValid())
        return QString();
    // "Z" means UTC: the ISO form is written in UTC, the plain form in local time.
    const QDateTime d = iso ? date.toUTC() : date.toLocalTime();
    return QString::number(d.date().year()).rightJustified(4, QLatin1Char('0')) + twoDigits(d.date().month())
           + twoDigits(d.date().day()) + (iso ? QStringLiteral("T") : QString()) + twoDigits(d.time().hour())
           + twoDigits(d.time().minute()) + twoDigits(d.time().second()) + (iso ? QStringLiteral("Z") : QString());
}

QString PartsOfQRX::BFMODCurrentDateAndTimeAsString()
{
    return AsString(QDateTime::currentDateTime(), false);
}

QDateTime PartsOfQRX::AsDate(const QString &text)
{
    const bool utc = text.contains(QLatin1Char('Z'), Qt::CaseInsensitive);
    QString digits = text;
    for (const char *strip : {"-", ":", " ", "T", "Z"})
        digits.remove(QLatin1String(strip), Qt::CaseInsensitive);
    const int year = leadingNumber(digits.mid(0, 4));
    const int month = leadingNumber(digits.mid(4, 2));
    const int day = leadingNumber(digits.mid(6, 2));
    const int hour = leadingNumber(digits.mid(8, 2));
    const int minute = leadingNumber(digits.mid(10, 2));
    const int second = leadingNumber(digits.mid(12, 2));
    // Out-of-range fields roll over (month 13 is January of the next year).
    const QDate date = QDate(std::max(year, 1), 1, 1).addMonths(month - 1).addDays(day - 1);
    QDateTime result(date, QTime(0, 0), utc ? Qt::UTC : Qt::LocalTime);
    result = result.addSecs(qint64(hour) * 3600 + qint64(minute) * 60 + second);
    return utc ? result.toLocalTime() : result;
}

QString PartsOfQRX::BFModConvertDoubletoTime(double ticks)
{
    const double seconds = ticks / 60.0;
    double value;
    QString text;
    if (seconds < 60) {
        value = std::round(seconds);
        text = QString::number(value, 'f', 0) + QStringLiteral(" second");
    } else if (seconds < 3600) {
        value = seconds / 60.0;
        text = QString::number(value, 'f', 1) + QStringLiteral(" minute");
    } else {
        value = seconds / 3600.0;
        text = QString::number(value, 'f', 1) + QStringLiteral(" hour");
    }
    if (value != 1.0)
        text += QLatin1Char('s');
    if (text.startsWith(QLatin1String("INF"), Qt::CaseInsensitive))
        return QStringLiteral("Calculating...");
    return text;
}

QColor PartsOfQRX::AsColor(const QString &text)
{
    QString hex = text;
    hex.remove(QLatin1Char('#'));
    auto component = [&](int at) { return std::clamp(leadingHex(hex.mid(at, 2)), 0, 255); };
    return QColor(component(0), component(2), component(4));
}

double PartsOfQRX::ApplicationVersion()
{
    const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    auto part = [&](int i) { return i < parts.size() ? leadingNumber(parts[i]) : 0; };
    return ApplicationVersion(part(0), part(1), part(2));
}

double PartsOfQRX::ApplicationVersion(int major, int minor, int bug)
{
    return (QString::number(major) + QLatin1Char('.') + QString::number(minor) + QString::number(bug)).toDouble();
}

QString PartsOfQRX::BFModConvertSocketErrorToString(int code)
{
    for (const SocketError &e : kSocketErrors)
        if (e.code == code)
            return QLatin1String(e.message);
    return QStringLiteral("unknown error :") + QString::number(code);
}
