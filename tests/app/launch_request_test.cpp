// What a command line asks the program to do.
#include "app/launch_request.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(LaunchRequest, FirstArgumentThatIsNoOptionWithRelativePathsMadeAbsolute)
{
    const QString here = QDir::currentPath();
    const std::pair<QStringList, QString> cases[] = {
        {{"kelvoran"}, ""},
        {{"kelvoran", "kelvoran://capture?destination=library"}, "kelvoran://capture?destination=library"},
        {{"kelvoran", "--verbose", "kelvoran://stop", "kelvoran://record"}, "kelvoran://stop"},
        {{"kelvoran", "/tmp/A.kelvoranrecording"}, "/tmp/A.kelvoranrecording"},
        {{"kelvoran", "Demo.kelvoranrecording"}, here + "/Demo.kelvoranrecording"},
        {{"kelvoran", "sub/../Demo.kelvoranrecording"}, here + "/Demo.kelvoranrecording"},
        {{"kelvoran", "file:///tmp/A.kelvoranrecording"}, "file:///tmp/A.kelvoranrecording"},
    };
    for (const auto& [arguments, expected] : cases)
        EXPECT_EQ(launchRequest(arguments), expected) << arguments.join(' ').toStdString();
}

} // namespace
