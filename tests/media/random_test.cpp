// randomUpTo: uniform over 0..max and fixed by the seed.
#include <vector>

#include "media/media.h"
#include "media_fixture.h"

namespace {

TEST_F(Kit, RandomIsUniformInRangeAndFollowsTheSeed) {
    EXPECT_EQ(mediaSeed(), 42u);
    std::vector<int> first;
    int counts[11] = {};
    for (int i = 0; i < 11000; ++i) {
        int v = randomUpTo(10);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 10);
        ++counts[v];
        if (i < 50) first.push_back(v);
    }
    for (int c : counts) EXPECT_NEAR(c, 1000, 150);  // every value, roughly equally often
    for (int i = 0; i < 100; ++i) EXPECT_EQ(randomUpTo(0), 0);

    MediaOptions again;
    again.headless = true;
    again.seedGiven = true;
    again.seed = 42;
    restart(again);
    for (int v : first) EXPECT_EQ(randomUpTo(10), v);

    again.seed = 43;
    restart(again);
    int same = 0;
    for (int v : first) same += randomUpTo(10) == v;
    EXPECT_LT(same, 25);
}

}  // namespace
