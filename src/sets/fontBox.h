#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QTextDocument;

// One installed font under its three names.
struct fontBoxFont {
    QString ShortName;    // the listed name without trailing style words
    QString LongName;     // the name the system lists it by
    QString SelTextFont;  // the name the text field reports once the font is applied
};
using fontBoxFontPtr = std::shared_ptr<fontBoxFont>;

// The installed fonts, found by any of their names (letter case ignored). Built
// on the editor's text field: the field's document is used to learn which name
// the field reports for each font, and is left holding "T".
class fontBox {
public:
    // fonts: the installed font families in the system's order (the default);
    // tests pass their own list.
    explicit fontBox(QTextDocument *field, const QStringList &fonts = installedFonts());
    virtual ~fontBox() = default;

    // which: 1 reported names, 2 listed names, 3 short names, 0 all three in that order.
    virtual fontBoxFontPtr Find(const QString &name, int which) const;
    virtual void Rebuild();

    int Count = 0;
    QTextDocument *myEditField = nullptr;
    std::vector<fontBoxFontPtr> item;   // one font per short name, the first in the system's order

    static QStringList installedFonts();
    static QString trimName(const QString &name);

private:
    QStringList m_fonts;
    QHash<QString, fontBoxFontPtr> selTextSearch;     // keys case-folded
    QHash<QString, fontBoxFontPtr> longNameSearch;
    QHash<QString, fontBoxFontPtr> ShortNameSearch;
};
