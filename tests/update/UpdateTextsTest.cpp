#include "update/UpdateTexts.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

TEST(UpdateTexts, PlaceholdersFillTheFirstOccurrenceIgnoringCase)
{
    EXPECT_EQ(UpdateTexts::replaceFirst("<A> and <a>", "<a>", "x"), "x and <a>");
    EXPECT_EQ(UpdateTexts::replaceFirst("none", "<a>", "x"), "none");
    EXPECT_TRUE(UpdateTexts::newerVersionMessage("3.2", "Glimmerlay").startsWith("There is a newer version of Glimmerlay available (3.2) for"));
    EXPECT_EQ(UpdateTexts::noNewerVersionMessage("Glimmerlay"),
              "You are using the latest version of Glimmerlay, there is currently no update available.");
    EXPECT_TRUE(UpdateTexts::downloadCompleteMessage("Glimmerlay").startsWith("The Glimmerlay update has been downloaded"));
}

TEST(UpdateTexts, ReleaseDetailsDecodeTheNotes)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    UpdateFeed feed;
    feed.values = {{"Version", "3.2"}, {"Release_Date", "2026-03-04"}, {"Release_Notes", "a=3Db caf=C3=A9"}};
    EXPECT_EQ(UpdateTexts::releaseDetails(feed),
              QString("The newer version 3.2 was released on Wednesday, March 4, 2026\ra=b caf") + QChar(0xE9));
    QLocale::setDefault(QLocale::system());
}

} // namespace
