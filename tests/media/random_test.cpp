// randomUpTo and drawRandom: uniform over 0..max, fixed by the generator state the caller keeps,
// the same draws traced or not.
#include <vector>

#include "media/media.h"
#include "media_fixture.h"

namespace {

TEST_F(Kit, RandomIsUniformInRangeAndFollowsTheSeed) {
    EXPECT_EQ(mediaSeed(), 42u);
    uint64_t state = mediaSeed();
    std::vector<int> first;
    int counts[11] = {};
    for (int i = 0; i < 11000; ++i) {
        int v = randomUpTo(state, 10);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 10);
        ++counts[v];
        if (i < 50) first.push_back(v);
    }
    for (int c : counts) EXPECT_NEAR(c, 1000, 150);  // every value, roughly equally often
    for (int i = 0; i < 100; ++i) EXPECT_EQ(randomUpTo(state, 0), 0);

    // The same state gives the same draws, traced by the kit or drawn quietly.
    uint64_t again = 42, quiet = 42;
    for (int v : first) {
        EXPECT_EQ(randomUpTo(again, 10), v);
        EXPECT_EQ(drawRandom(quiet, 10), v);
    }
    EXPECT_EQ(again, quiet);

    uint64_t other = 43;
    int same = 0;
    for (int v : first) same += randomUpTo(other, 10) == v;
    EXPECT_LT(same, 25);
}

}  // namespace
