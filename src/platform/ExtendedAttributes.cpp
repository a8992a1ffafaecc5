#include "platform/ExtendedAttributes.h"

#include <QFile>

#include <sys/xattr.h>

namespace {
// Attributes of our own are short; a larger one is not read.
constexpr ssize_t kMaxAttribute = 64 * 1024;

QString fourCharCode(const std::optional<QByteArray> &value)
{
    return value ? QString::fromLatin1(value->left(4)) : QString();
}
} // namespace

std::optional<QByteArray> ExtendedAttributes::get(const QString &path, const char *name)
{
    const QByteArray p = QFile::encodeName(path);
    const ssize_t size = ::getxattr(p.constData(), name, nullptr, 0);
    if (size < 0 || size > kMaxAttribute)
        return std::nullopt;
    QByteArray value(size, '\0');
    const ssize_t read = ::getxattr(p.constData(), name, value.data(), size_t(value.size()));
    if (read < 0)
        return std::nullopt;
    value.truncate(read);
    return value;
}

bool ExtendedAttributes::set(const QString &path, const char *name, const QByteArray &value)
{
    const QByteArray p = QFile::encodeName(path);
    return ::setxattr(p.constData(), name, value.constData(), size_t(value.size()), 0) == 0;
}

bool ExtendedAttributes::remove(const QString &path, const char *name)
{
    const QByteArray p = QFile::encodeName(path);
    return ::removexattr(p.constData(), name) == 0;
}

QString ExtendedAttributes::macType(const QString &path)
{
    return fourCharCode(get(path, kType));
}

QString ExtendedAttributes::macCreator(const QString &path)
{
    return fourCharCode(get(path, kCreator));
}

bool ExtendedAttributes::setMacType(const QString &path, const QString &code)
{
    return set(path, kType, code.left(4).toLatin1());
}

bool ExtendedAttributes::setMacCreator(const QString &path, const QString &code)
{
    return set(path, kCreator, code.left(4).toLatin1());
}
