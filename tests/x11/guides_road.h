#pragma once

// The guides page of a main window placed at the screen's corner at 1190 × 780.
#include "guides/guide_file.h"
#include "guides/guide_file_entry.h"
#include "guides/step_guide.h"
#include "guides/step_guide_recorder.h"
#include "model/json_codec.h"
#include "platform/settings_defaults.h"
#include "x11/kelvoran_sandbox.h"

#include <QColor>
#include <QImage>
#include <QPoint>

namespace GuidesRoad {

// "Step guides" in the sidebar.
constexpr QPoint sidebarEntry(83, 205);
// "Edit" on the list's first row.
constexpr QPoint firstRowEdit(1077, 196);

// The list of guides shows: its "New guide" button is drawn in the selected violet.
inline bool showsList(const QImage& screen)
{
    const QColor c = screen.pixelColor(1100, 56);
    return c.blue() > 150 && c.red() < 120 && c.green() < 110;
}

// How many pixels show the organizer's problem line, which is set in red.
inline int problemPixels(const QImage& screen)
{
    int found = 0;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            const QColor c = screen.pixelColor(x, y);
            found += qAbs(c.red() - 0xD7) < 16 && qAbs(c.green() - 0x37) < 16 && qAbs(c.blue() - 0x2F) < 16;
        }
    }
    return found;
}

// Writes `guide` to `path` and makes it the one recent guide in the settings file, so the
// page lists it on its first row.
inline void plantRecentGuide(const QString& settingsFile, const QString& path, const StepGuide& guide)
{
    GuideFile::write(path, guide);
    GuideFileEntry entry;
    entry.path = path;
    entry.bookmark = path.toUtf8();
    entry.title = guide.title;
    entry.count = int(guide.steps.size());
    entry.updated = Timestamp::now();
    SettingsDefaults defaults(settingsFile);
    defaults.setJsonText(StepGuideRecorder::recentKey, Json::encode(QList<GuideFileEntry>{entry}, Json::Compact));
    defaults.sync();
}

// A guide received from elsewhere, "Received guide.kelvguide" in the home folder, planted as
// the one recent guide; then the program starts and shows the guides page, whose screen is
// put in `shown`. Call through ASSERT_NO_FATAL_FAILURE.
inline void showReceivedGuide(Sandbox& sandbox, const StepGuide& guide, QImage& shown)
{
    plantRecentGuide(sandbox.settingsFile(), sandbox.root.filePath("home/Received guide.kelvguide"), guide);
    ASSERT_TRUE(sandbox.start());
    ASSERT_FALSE(sandbox.placedMainWindow(QSize(1190, 780)).isEmpty()) << "the main window did not come up";
    sandbox.click(sidebarEntry);
    ASSERT_TRUE(waitUntil([&] { return showsList(shown = sandbox.grabScreen()); }, 20000))
        << "the list of guides did not show";
}

} // namespace GuidesRoad
