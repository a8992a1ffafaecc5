#include "editor/InsertItems.h"

#include "metadata/jpeg/JPEGMetaData.h"

#include <QStringList>

#include <pwd.h>
#include <unistd.h>

namespace InsertItems {

namespace {

struct FixedRow {
    const char16_t *insertText;
    const char16_t *description;
    bool header;
};

// U+F8FF is the maker's logo in the fonts of the system the list was made for.
constexpr FixedRow kFixedRows[] = {
    {u"", u"Special Characters", true},
    {u"\u00A9", u"Copyright (\u00A9)", false},
    {u"\u00AE", u"Rights Reserved (\u00AE)", false},
    {u"\u2122", u"Trademark (\u2122)", false},
    {u"\u221E", u"Infinity (\u221E)", false},
    {u"\u2022", u"Bullet Point (\u2022)", false},
    {u"\uF8FF", u"Apple (\uF8FF)", false},
    {u"", u"File Details", true},
    {u"<filename>", u"File Name", false},
    {u"<filenameNoExtension>", u"File Name with no Extension", false},
};

void header(QList<Row> &rows, const QString &title)
{
    rows.append({QString(), title, true});
}

void item(QList<Row> &rows, const QString &text, const QString &description)
{
    rows.append({text, description, false});
}

void addCard(QList<Row> &rows, const AddressCard &card)
{
    header(rows, QStringLiteral("My Details"));
    const QString name = card.firstName + QLatin1Char(' ') + card.lastName;
    item(rows, name, name);
    if (!card.company.isEmpty())
        item(rows, card.company, card.company);
    if (!card.homePage.isEmpty())
        item(rows, card.homePage, card.homePage);
    for (const QString &mail : card.emailAddresses)
        item(rows, mail, mail);
    for (const QString &phone : card.phoneNumbers)
        item(rows, phone, phone);
}

} // namespace

QList<Row> Rows(const std::optional<AddressCard> &card)
{
    QList<Row> rows;
    for (const FixedRow &r : kFixedRows)
        rows.append({QString::fromUtf16(r.insertText), QString::fromUtf16(r.description), r.header});
    if (card)
        addCard(rows, *card);

    const JPEGMetaData names;
    header(rows, QStringLiteral("EXIF Data"));
    item(rows, QStringLiteral("<EXIFYEARONLY>"), QStringLiteral("Original Year Photo Was Taken"));
    for (const JPEGMetaData::TagName &tag : names.AllEXIFTags(false))
        item(rows, QStringLiteral("<EXIF") + tag.key + QLatin1Char('>'), names.EXIFTagName(tag.key, false));

    header(rows, QStringLiteral("IPTC Data"));
    for (const JPEGMetaData::TagName &tag : names.AllIPTCTags())
        item(rows, QStringLiteral("<IPTC") + (QStringLiteral("000") + tag.key).right(3) + QLatin1Char('>'),
             names.IPTCTagName(tag.key));
    return rows;
}

std::optional<AddressCard> CurrentUserCard()
{
    const passwd *entry = getpwuid(getuid());
    if (!entry || !entry->pw_gecos)
        return std::nullopt;
    // The full name is the first comma-separated field of the account's comment.
    const QString fullName = QString::fromLocal8Bit(entry->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
    if (fullName.isEmpty())
        return std::nullopt;
    AddressCard card;
    const qsizetype space = fullName.lastIndexOf(QLatin1Char(' '));
    card.firstName = space < 0 ? fullName : fullName.left(space);
    card.lastName = space < 0 ? QString() : fullName.mid(space + 1);
    return card;
}

std::optional<QRect> ParseGeometry(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QStringList fields = text.split(QLatin1Char('|'));
    auto field = [&](int i) { return i < fields.size() ? int(fields.at(i).trimmed().toDouble()) : 0; };
    return QRect(field(0), field(1), std::max(field(2), kMinimumWidth), std::max(field(3), kMinimumHeight));
}

QString GeometryText(const QRect &frame)
{
    return QStringLiteral("%1|%2|%3|%4").arg(frame.left()).arg(frame.top()).arg(frame.width()).arg(frame.height());
}

} // namespace InsertItems
