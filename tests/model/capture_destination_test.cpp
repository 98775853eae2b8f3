#include "model/capture_destination.h"
#include "model/capture_target_kind.h"

#include <gtest/gtest.h>

namespace {

TEST(CaptureDestination, RawValuesAndTheRuleForUnknownNames)
{
    EXPECT_EQ(CaptureDestination::allCases(),
              (QList<CaptureDestination>{CaptureDestination::clipboard, CaptureDestination::editor,
                                         CaptureDestination::library}));
    struct Case {
        const char* name;
        std::optional<CaptureDestination> known;
        CaptureDestination goesTo;
        bool asksForFolder;
    };
    const Case cases[] = {
        {"clipboard", CaptureDestination::clipboard, CaptureDestination::clipboard, false},
        {"editor", CaptureDestination::editor, CaptureDestination::editor, false},
        {"library", CaptureDestination::library, CaptureDestination::library, true},
        {"Library", std::nullopt, CaptureDestination::library, false},
        {"elsewhere", std::nullopt, CaptureDestination::library, false},
        {"", std::nullopt, CaptureDestination::library, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CaptureDestination::fromRawValue(c.name), c.known);
        EXPECT_EQ(CaptureDestination::forName(c.name), c.goesTo);
        EXPECT_EQ(CaptureDestination::asksForCaptureFolder(c.name), c.asksForFolder);
        if (c.known) {
            EXPECT_EQ(c.known->rawValue(), QLatin1String(c.name));
        }
    }
}

TEST(CaptureTargetKind, RawValuesRoundTripAndOthersAreAbsent)
{
    const QList<CaptureTargetKind> all = CaptureTargetKind::allCases();
    EXPECT_EQ(all, (QList<CaptureTargetKind>{CaptureTargetKind::region, CaptureTargetKind::window,
                                             CaptureTargetKind::display}));
    for (CaptureTargetKind kind : all)
        EXPECT_EQ(CaptureTargetKind::fromRawValue(kind.rawValue()), kind);
    EXPECT_EQ(CaptureTargetKind::fromRawValue("Display"), std::nullopt);
    EXPECT_EQ(CaptureTargetKind::fromRawValue("somewhere"), std::nullopt);
}

} // namespace
