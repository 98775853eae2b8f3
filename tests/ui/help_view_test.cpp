// The Help sheet and its articles.
#include "ui/help_view.h"

#include "ui/help_article.h"

#include <QListWidget>

#include <gtest/gtest.h>

namespace {

HelpArticle article(const QString& id, const QString& title, const QString& body)
{
    return {id, title, body, "1"};
}

TEST(HelpArticles, DecodingIsStrict)
{
    const QByteArray good =
        R"([{"id":"a","title":"A","body":"x","version":"1"},{"id":"b","title":"B","body":"","version":"2"}])";
    EXPECT_EQ(HelpArticles::decode(good).size(), 2);
    EXPECT_EQ(HelpArticles::decode("[]").size(), 0);
    const QByteArray broken[] = {
        R"([{"id":"a","title":"A","body":"x","version":"1"},{"id":"b","title":"B","body":"y"}])", // no version
        R"([{"id":"a","title":"A","body":"x","version":1}])",                                     // not a string
        R"([{"id":"a","title":null,"body":"x","version":"1"}])",
        R"([{"id":"a","title":"A","body":"x","version":"1"}, 3])", // not an object
        R"({"id":"a","title":"A","body":"x","version":"1"})",      // not an array
        R"([{"id":"a","title":"A","body":"x","version":"1"})",     // cut short
        "",
    };
    for (const QByteArray& text : broken)
        EXPECT_TRUE(HelpArticles::decode(text).isEmpty()) << text.toStdString();
}

TEST(HelpArticles, TheBundledArticlesDecodeAndOpenOnGettingStarted)
{
    const QList<HelpArticle> bundled = HelpArticles::load();
    ASSERT_GE(bundled.size(), 5);
    EXPECT_EQ(bundled.front().id, "getting-started");
    HelpView view;
    EXPECT_EQ(view.listedTitles().size(), bundled.size());
    ASSERT_FALSE(view.shownBlocks().isEmpty());
    EXPECT_EQ(HelpArticles::load(":/help/Missing.json").size(), 0);
}

TEST(HelpView, WithoutGettingStartedItOpensOnTheNoticeUntilAnArticleIsClicked)
{
    HelpView view({article("one", "One", "First"), article("two", "Two", "Second")});
    EXPECT_EQ(view.listedTitles(), QStringList({"One", "Two"}));
    EXPECT_TRUE(view.shownBlocks().isEmpty()) << "Guides unavailable";
    auto* list = view.findChild<QListWidget*>();
    emit list->itemClicked(list->item(1));
    EXPECT_EQ(view.selection(), "two");
    EXPECT_EQ(view.shownBlocks(), QList<HelpView::Block>({{"Second", false}}));

    HelpView none(QList<HelpArticle>{});
    EXPECT_TRUE(none.listedTitles().isEmpty());
    EXPECT_TRUE(none.shownBlocks().isEmpty());
}

TEST(HelpView, SearchFiltersTheListButNotTheShownArticle)
{
    HelpView view(
        {article("getting-started", "Start", "Welcome"), article("rec", "Recordings", "Press the record shortcut")});
    view.setQuery("RECORD");
    EXPECT_EQ(view.listedTitles(), QStringList({"Recordings"})) << "case is ignored, the body counts";
    EXPECT_EQ(view.shownBlocks(), QList<HelpView::Block>({{"Welcome", false}}));
    view.setQuery("start welcome");
    EXPECT_EQ(view.listedTitles(), QStringList({"Start"})) << "title and body joined by a space";
    view.setQuery("");
    EXPECT_EQ(view.listedTitles().size(), 2);
}

TEST(HelpView, ParagraphsStartingWithTheMarkAreHeadings)
{
    HelpView view({article("getting-started", "Start", "## Capture\n\nTake one.\n\nA ## in the middle\n\n\n\nLast")});
    const QList<HelpView::Block> expected = {
        {"Capture", true}, {"Take one.", false}, {"A ## in the middle", false}, {"", false}, {"Last", false}};
    EXPECT_EQ(view.shownBlocks(), expected);
}

} // namespace
