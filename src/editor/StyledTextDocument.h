#pragma once

#include "sets/StyledText.h"

#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCharFormat>

class QTextDocument;
class fontBox;

// The editor's text field holds a set's styled text as a QTextDocument. Both
// directions keep every run (text, font name, size, colour, bold, italic,
// underline) and every paragraph alignment as stored, also values the field
// cannot show as they are: a font that is not installed keeps its name, a size
// the field cannot draw keeps its number, an alignment other than left, centre
// and right keeps its code. Only runs without text are lost (they show nothing).
//
// Paragraphs (carriage returns) are blocks; a line feed inside a paragraph is a
// line separator in the document.
class StyledTextDocument {
public:
    // Replaces the document's content with the text.
    static void toDocument(const StyledText &text, QTextDocument &document);
    // The document's content as styled text; an empty document gives no runs.
    static StyledText fromDocument(const QTextDocument &document);

    // The look of one run, as a format for the document and back (Text stays empty).
    static QTextCharFormat charFormat(const StyleRun &run);
    static StyleRun runLook(const QTextCharFormat &format);

    // Formats that change one property of a selection, keeping the stored values
    // consistent with what the field shows.
    static QTextCharFormat sizeFormat(int size);
    static QTextCharFormat fontFormat(const QString &name);
    static QTextBlockFormat alignmentFormat(int alignment);
    // The stored alignment of a block: 0 default, 1 left, 2 centre, 3 right, or the code it was loaded with.
    static int alignmentOf(const QTextBlockFormat &format);

    // The font names of the text that are not installed (none of the table's
    // names, nor one the font system has an equivalent for), each once, in the
    // order they first occur; the default font ("") is never missing.
    static QStringList missingFonts(const StyledText &text, const fontBox &fonts);

    // The size the field draws for a stored size: sizes it cannot draw are shown
    // at the nearest it can.
    static int shownSize(int size);
    static constexpr int kLargestShownSize = 2000;
};
