#include "help/HelpToolbar.h"

#include "help/HelpBook.h"

QList<int> HelpToolbar::buttonEdges(const QList<int> &captionWidths, const QList<int> &iconWidths)
{
    QList<int> edges;
    edges.reserve(captionWidths.size());
    int x = kLeftMargin;
    for (qsizetype i = 0; i < captionWidths.size(); ++i) {
        if (i < iconWidths.size() && iconWidths.at(i) > 0)
            x += iconWidths.at(i) + kIconGap;
        x += captionWidths.at(i) + kCaptionSpace;
        edges.append(x);
    }
    return edges;
}

int HelpToolbar::buttonAt(int x, const QList<int> &edges)
{
    for (qsizetype i = 0; i < edges.size(); ++i) {
        if (x < edges.at(i))
            return int(i);
    }
    return -1;
}

bool HelpToolbar::buttonActive(const HelpBook &book, int i)
{
    if (i < 0 || i >= book.ButtonCaptions.size() || i >= book.ButtonActions.size())
        return false; // a caption without an action has nothing to do
    const QString &action = book.ButtonActions.at(i);
    if (action.compare(QLatin1String("cmd:back"), Qt::CaseInsensitive) == 0 && book.History.isEmpty())
        return false;
    if (action.compare(QLatin1String("cmd:home"), Qt::CaseInsensitive) == 0
        && book.currentpage.compare(book.homepage, Qt::CaseInsensitive) == 0)
        return false;
    return true;
}

void HelpToolbar::click(HelpBook &book, int x, const QList<int> &edges)
{
    const int i = buttonAt(x, edges);
    if (buttonActive(book, i))
        book.HandleCommand(book.ButtonActions.at(i));
}

bool HelpToolbar::press(HelpBook &book, const QString &action)
{
    for (qsizetype i = 0; i < book.ButtonCaptions.size() && i < book.ButtonActions.size(); ++i) {
        if (book.ButtonActions.at(i).compare(action, Qt::CaseInsensitive) != 0)
            continue;
        if (!buttonActive(book, int(i)))
            return false;
        book.HandleCommand(book.ButtonActions.at(i));
        return true;
    }
    return false;
}
