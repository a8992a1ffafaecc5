#include "sets/fontBox.h"

#include <QFontDatabase>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Trailing words that name a style rather than a family, in the order tested.
constexpr const char *kStyleWords[] = {
    "Bold", "Italic", "Semibold", "std", "plain", "Light", "Ital", "medium", "Med", "SmBd", "It", "Slanted",
    "Regular", "TT", "LET", "Normal", "BoldCond", "BoldExt", "BoldObl", "TT-Bold", "TT-Semi", "TT-Semilta",
    "Cond", "ITC", "Condensed", "LightOblique", "TT-Medium",
};

bool isStyleWord(const QString &word)
{
    for (const char *w : kStyleWords)
        if (word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

fontBox::fontBox(QTextDocument *field, const QStringList &fonts) : myEditField(field), m_fonts(fonts)
{
    Rebuild();
}

QStringList fontBox::installedFonts()
{
    return QFontDatabase::families();
}

QString fontBox::trimName(const QString &name)
{
    // Several style words may end the name: "Futura Condensed Medium" gives "Futura".
    QString rest = name.trimmed();
    while (!rest.isEmpty()) {
        const qsizetype space = rest.lastIndexOf(u' ');
        const QString last = space < 0 ? rest : rest.mid(space + 1);
        if (!isStyleWord(last)) return rest == name.trimmed() ? name : rest;
        rest = space < 0 ? QString() : rest.left(space).trimmed();
    }
    return rest;
}

void fontBox::Rebuild()
{
    QHash<QString, bool> taken;
    selTextSearch.clear();
    longNameSearch.clear();
    ShortNameSearch.clear();
    item.clear();

    QTextCursor cursor;
    if (myEditField) {
        myEditField->setPlainText(QStringLiteral("T"));
        cursor = QTextCursor(myEditField);
        cursor.select(QTextCursor::Document);
    }
    for (const QString &name : m_fonts) {
        auto font = std::make_shared<fontBoxFont>();
        font->LongName = name;
        font->ShortName = trimName(name);
        font->SelTextFont = name;
        if (myEditField) {
            QTextCharFormat format;
            format.setFontFamilies(QStringList{name});
            cursor.mergeCharFormat(format);
            // Read back what the field made of it, as the editor will see it.
            QTextCursor probe(myEditField);
            probe.setPosition(1);
            const QStringList families = probe.charFormat().fontFamilies().toStringList();
            if (!families.isEmpty()) font->SelTextFont = families.first();
        }
        const QString shortKey = font->ShortName.toCaseFolded();
        if (!taken.contains(shortKey)) {
            item.push_back(font);
            ShortNameSearch.insert(shortKey, font);
            taken.insert(shortKey, true);
        }
        selTextSearch.insert(font->SelTextFont.toCaseFolded(), font);
        longNameSearch.insert(font->LongName.toCaseFolded(), font);
    }
    Count = int(item.size());
}

fontBoxFontPtr fontBox::Find(const QString &name, int which) const
{
    const QString key = name.toCaseFolded();
    if (which == 0 || which == 1)
        if (auto it = selTextSearch.constFind(key); it != selTextSearch.cend()) return *it;
    if (which == 0 || which == 2)
        if (auto it = longNameSearch.constFind(key); it != longNameSearch.cend()) return *it;
    if (which == 0 || which == 3)
        if (auto it = ShortNameSearch.constFind(key); it != ShortNameSearch.cend()) return *it;
    return nullptr;
}
