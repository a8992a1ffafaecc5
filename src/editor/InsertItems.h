#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

// What the Insert Items window lists, without any drawing: special characters,
// the file placeholders, the user's own details and the EXIF and IPTC
// placeholders the batch fills per image.
namespace InsertItems {

struct Row {
    QString insertText;    // what a drag of the row carries; empty in a header
    QString description;   // what the user sees; the section title in a header
    bool header = false;
};

// The current user's own card of the address book.
struct AddressCard {
    QString firstName;
    QString lastName;
    QString company;
    QString homePage;
    QStringList emailAddresses;
    QStringList phoneNumbers;
};

// Every row in the window's order; the My Details section only with a card.
QList<Row> Rows(const std::optional<AddressCard> &card);

// This system's stand-in for the address book's own card: the full name of
// the user's account, none when the account has no full name.
std::optional<AddressCard> CurrentUserCard();

constexpr int kMinimumWidth = 256;
constexpr int kMinimumHeight = 300;

// The stored geometry "left|top|width|height"; nothing for an empty text.
// Missing or non-numeric fields count as 0; the size is raised to the minimum.
std::optional<QRect> ParseGeometry(const QString &text);
QString GeometryText(const QRect &frame);

} // namespace InsertItems
