// Reads set bundles the way the installer does: set entries held, every other
// entry streamed out (here to /dev/null). One line per bundle: how many
// entries were read, or why the bundle was refused.
#include "engine/SetBundleArchive.h"

#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    const auto isSet = [](const QString &name) { return name.endsWith(QStringLiteral("Glimmerlay"), Qt::CaseInsensitive); };
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        QString why;
        const auto entries = SetBundleArchive::read(path, &why, SetBundleLimits(), isSet);
        if (!entries) {
            std::printf("%s: refused: %s\n", argv[i], why.toUtf8().constData());
            continue;
        }
        QFile sink(QStringLiteral("/dev/null"));
        if (!sink.open(QIODevice::WriteOnly))
            return 2;
        int streamed = 0;
        const bool ok = SetBundleArchive::extract(
            path,
            [&](int index) -> QIODevice * {
                for (const SetBundleArchive::Entry &e : *entries)
                    if (e.index == index && !isSet(e.name)) {
                        ++streamed;
                        return &sink;
                    }
                return nullptr;
            },
            &why);
        if (!ok)
            std::printf("%s: streaming refused: %s\n", argv[i], why.toUtf8().constData());
        std::printf("%s: %lld entries, %d streamed\n", argv[i], static_cast<long long>(entries->size()), streamed);
    }
    return 0;
}
