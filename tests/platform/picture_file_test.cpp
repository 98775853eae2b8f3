#include "platform/picture_file.h"

#include <QSize>

#include <gtest/gtest.h>

#include <climits>

namespace {

// A header may claim any sides: the bound is answered for all of them, the largest capture
// fitting and a row more not, and sides whose product times four passes 64 bits not fitting.
TEST(PictureFile, TheBoundHoldsForAnySidesAHeaderClaims)
{
    const struct {
        const char* name;
        QSize size;
        bool fits;
    } cases[] = {
        {"the largest capture", {7680, 40000}, true},
        {"a row more", {7680, 40001}, false},
        {"both sides near 2^31", {INT_MAX, INT_MAX}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PictureFile::fits(c.size), c.fits);
    }
}

} // namespace
