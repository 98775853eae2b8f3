// What the main window's detail column shows.
#include "app/detail_route.h"

#include <gtest/gtest.h>

namespace {

TEST(DetailRoute, EditorsComeBeforeThePageAndAMissingCaptureShowsThePage)
{
    CaptureProject shot("Shot", "image", 10, 10);
    CaptureProject video("Video", "video", 10, 10);
    const QList<CaptureProject> projects{shot, video};
    using Kind = DetailRoute::Kind;
    struct Case {
        const char* what;
        bool editing;
        bool hasImage;
        QUuid selection;
        QString page;
        Kind kind;
        QString shownPage;
    } cases[] = {
        {"unsaved screenshot", true, true, shot.id, "library", Kind::clipboardEditor, ""},
        {"editing without an image", true, false, shot.id, "library", Kind::screenshotEditor, ""},
        {"selected screenshot", false, true, shot.id, "capture", Kind::screenshotEditor, ""},
        {"selected recording", false, false, video.id, "capture", Kind::videoEditor, ""},
        {"trashed capture", false, false, QUuid::createUuid(), "favorites", Kind::page, "library"},
        {"no selection, guides", false, false, {}, "guides", Kind::page, "guides"},
        {"no selection, capture", false, false, {}, "capture", Kind::page, "capture"},
        {"unknown key", false, false, {}, "elsewhere", Kind::page, "library"},
    };
    for (const Case& c : cases) {
        const DetailRoute route = detailRoute(c.editing, c.hasImage, c.selection, projects, c.page);
        EXPECT_EQ(route.kind, c.kind) << c.what;
        EXPECT_EQ(route.page, c.shownPage) << c.what;
        if (c.kind == Kind::screenshotEditor || c.kind == Kind::videoEditor) {
            ASSERT_TRUE(route.project) << c.what;
            EXPECT_EQ(route.project->id, c.selection) << c.what;
        }
    }
}

} // namespace
