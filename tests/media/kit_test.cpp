// The kit's start and end: a kit that is not running fails its present and ignores calls.
#include "media/media.h"
#include "media_fixture.h"

namespace {

TEST_F(Kit, KitThatIsNotRunningFailsPresentAndIgnoresCalls) {
    shutdownMedia();
    EXPECT_EQ(presentFrame(), -1);
    EXPECT_EQ(clearFrame(), -1);
    EXPECT_EQ(loadImage("whatever.png", 0), -1);
    EXPECT_NE(pumpMessages(), 0);
    EXPECT_FALSE(writeScreenshot((dir / "x.png").c_str()));
    MediaOptions options;
    options.headless = true;
    start(options);
}

}  // namespace
