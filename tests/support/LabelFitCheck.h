#pragma once

// For window tests: whether every shown label's text fits the rectangle it has.

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <QTextDocument>

// The shown labels under `root` whose text needs more room than the label has,
// or that stick out of their parent, one "name: text" line each; empty when all fit.
inline QStringList clippedLabels(const QWidget *root)
{
    QStringList clipped;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(root) || label->text().isEmpty())
            continue;
        const int m = label->margin();
        const QRect room = label->contentsRect().adjusted(m, m, -m, -m);
        const bool rich = label->textFormat() == Qt::RichText
                          || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        QRect drawn; // where the text lands, in the label's coordinates
        if (rich) {
            QTextDocument document;
            document.setDocumentMargin(0);
            document.setDefaultFont(label->font());
            document.setHtml(label->text());
            document.setTextWidth(label->wordWrap() ? room.width() : -1);
            drawn = QRect(room.topLeft(), document.documentLayout()->documentSize().toSize());
        } else {
            const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
            drawn = QFontMetrics(label->font()).boundingRect(room, flags, label->text());
        }
        const QWidget *parent = label->parentWidget();
        const bool inside = !parent || parent->rect().contains(drawn.translated(label->pos()));
        if (!room.contains(drawn) || !inside)
            clipped << QStringLiteral("%1: \"%2\" needs %3x%4, has %5x%6%7")
                           .arg(label->objectName(), label->text())
                           .arg(drawn.width())
                           .arg(drawn.height())
                           .arg(room.width())
                           .arg(room.height())
                           .arg(inside ? QString() : QStringLiteral(", outside its parent"));
    }
    return clipped;
}
