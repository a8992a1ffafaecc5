#include "help/HelpToolbar.h"

#include "help/HelpBook.h"

#include <gtest/gtest.h>

TEST(HelpToolbar, EdgesAndHits)
{
    // Widths 20 and 30, the first with a 16-pixel icon, the second with none.
    const QList<int> edges = HelpToolbar::buttonEdges({20, 30}, {16});
    EXPECT_EQ(edges, (QList<int>{4 + 16 + 4 + 20 + 10, 54 + 30 + 10}));
    EXPECT_EQ(HelpToolbar::buttonEdges({20, 30}, {0, 0, 8}), (QList<int>{34, 74}));

    const struct {
        int x, button;
    } hits[] = {{0, 0}, {3, 0}, {53, 0}, {54, 1}, {93, 1}, {94, -1}, {500, -1}};
    for (const auto &h : hits)
        EXPECT_EQ(HelpToolbar::buttonAt(h.x, edges), h.button) << h.x;
    EXPECT_EQ(HelpToolbar::buttonAt(0, {}), -1);
}

TEST(HelpToolbar, BackHomeAndCaptionsWithoutActions)
{
    HelpBook book;
    QStringList sent;
    book.appCommand = [&sent](const QString &c) { sent << c; };
    book.ButtonCaptions = {QStringLiteral("Back"), QStringLiteral("Home"), QStringLiteral("Prefs"), QStringLiteral("Lonely")};
    book.ButtonActions = {QStringLiteral("cmd:back"), QStringLiteral("CMD:HOME"), QStringLiteral("cmd:Prefs")};
    book.homepage = QStringLiteral("home.html");
    book.currentpage = QStringLiteral("Home.html");

    EXPECT_FALSE(HelpToolbar::buttonActive(book, 0)); // nowhere to go back to
    EXPECT_FALSE(HelpToolbar::buttonActive(book, 1)); // the home page is on show
    EXPECT_TRUE(HelpToolbar::buttonActive(book, 2));
    EXPECT_FALSE(HelpToolbar::buttonActive(book, 3));
    EXPECT_FALSE(HelpToolbar::buttonActive(book, 4));

    book.History = {QStringLiteral("a.html")};
    book.currentpage = QStringLiteral("ErrorMessage");
    EXPECT_TRUE(HelpToolbar::buttonActive(book, 0));
    EXPECT_TRUE(HelpToolbar::buttonActive(book, 1));

    const QList<int> edges = HelpToolbar::buttonEdges({10, 10, 10, 10}, {});
    HelpToolbar::click(book, edges.at(1), edges);   // Prefs
    HelpToolbar::click(book, edges.at(2), edges);   // Lonely: no action
    HelpToolbar::click(book, edges.at(3) + 1, edges); // past the last button
    EXPECT_EQ(sent, QStringList{QStringLiteral("Prefs")});

    // A key acts as the book's button with that action would, and not where it has none.
    EXPECT_TRUE(HelpToolbar::press(book, QStringLiteral("CMD:PREFS")));
    EXPECT_FALSE(HelpToolbar::press(book, QStringLiteral("cmd:about")));
    book.currentpage = QStringLiteral("home.html");
    EXPECT_FALSE(HelpToolbar::press(book, QStringLiteral("cmd:home")));
    EXPECT_EQ(sent, (QStringList{QStringLiteral("Prefs"), QStringLiteral("Prefs")}));
}
