#include "platform/SystemLog.h"

#include <syslog.h>

void SystemLog::write(const QString &text)
{
    const QByteArray line = text.toUtf8();
    // "%s": the text is never a format.
    ::syslog(LOG_USER | LOG_NOTICE, "%s", line.constData());
}
