#include "platform/SystemFonts.h"

#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <memory>

namespace {

struct PatternDeleter {
    void operator()(FcPattern *p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// The pattern for the name after the configuration's substitutions, and the font it matches.
struct Resolution {
    Pattern request, match;
};

Resolution resolve(const QString &family)
{
    Resolution r;
    if (family.isEmpty() || !FcInit())
        return r;
    r.request.reset(FcPatternCreate());
    const QByteArray name = family.toUtf8();
    FcPatternAddString(r.request.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.constData()));
    FcConfigSubstitute(nullptr, r.request.get(), FcMatchPattern);
    FcDefaultSubstitute(r.request.get());
    FcResult result = FcResultNoMatch;
    r.match.reset(FcFontMatch(nullptr, r.request.get(), &result));
    return r;
}

QString text(const FcValue &v)
{
    return v.type == FcTypeString ? QString::fromUtf8(reinterpret_cast<const char *>(v.u.s)) : QString();
}

} // namespace

bool SystemFonts::hasFamily(const QString &family)
{
    const Resolution r = resolve(family);
    if (!r.match)
        return false;
    // The families the configuration binds as strongly as the name asked for:
    // the name and its declared equivalents, not the generic fallbacks.
    QStringList equivalents;
    FcPatternIter it;
    FcPatternIterStart(r.request.get(), &it);
    if (FcPatternFindIter(r.request.get(), &it, FC_FAMILY)) {
        const int n = FcPatternIterValueCount(r.request.get(), &it);
        for (int i = 0; i < n; ++i) {
            FcValue v;
            FcValueBinding binding = FcValueBindingWeak;
            if (FcPatternIterGetValue(r.request.get(), &it, i, &v, &binding) == FcResultMatch
                && binding != FcValueBindingWeak)
                equivalents.append(text(v));
        }
    }
    FcChar8 *name = nullptr;
    for (int i = 0; FcPatternGetString(r.match.get(), FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (equivalents.contains(QString::fromUtf8(reinterpret_cast<const char *>(name)), Qt::CaseInsensitive))
            return true;
    return false;
}
