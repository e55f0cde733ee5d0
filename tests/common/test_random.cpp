/*
 * Draws repeatedly from rng::range and checks that both bounds are included, whichever comes
 * first, and that the values are spread fairly evenly. The generator is seeded once, so each range
 * carries on from the draws before it.
 */
#include "common/random.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace {

TEST(Random, RangeTakesItsBoundsInEitherOrderAndReachesBoth) {
    struct {
        int a, b;
    } ranges[] = {
        {1, 6}, {6, 1}, {3, 3}, {-2, -7}, {-7, -2}, {-1, 1}, {1, -1}, {0, 0},
    };
    rng::seed(1700000000123ULL);
    for (const auto& r : ranges) {
        const int lo = std::min(r.a, r.b), hi = std::max(r.a, r.b);
        std::map<int, int> seen;
        for (int i = 0; i < 600; ++i) {
            const int v = rng::range(r.a, r.b);
            ASSERT_GE(v, lo) << "range(" << r.a << ", " << r.b << ")";
            ASSERT_LE(v, hi) << "range(" << r.a << ", " << r.b << ")";
            ++seen[v];
        }
        // Every value turns up, each about as often as the others.
        EXPECT_EQ(static_cast<int>(seen.size()), hi - lo + 1)
            << "range(" << r.a << ", " << r.b << ")";
        // The floor is half an even share: for 1 to 6, 600 / 6 / 2 = 50, so each value needs at
        // least 51 draws.
        for (const auto& [v, n] : seen)
            EXPECT_GT(n, 600 / (hi - lo + 1) / 2) << v << " in range(" << r.a << ", " << r.b << ")";
    }
}

} // namespace
