#include "core/Localized.h"

QString Localized(const char *, const QString &english)
{
    return english;
}
