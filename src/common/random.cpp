#include "common/random.h"

namespace rng {
namespace {

// PCG32 (XSH RR): small, fast and gives the same numbers with every compiler
// and standard library, which keeps seeded runs reproducible everywhere.
struct pcg32 {
    std::uint64_t state = 0x853c49e6748fea9bULL;
    static constexpr std::uint64_t inc = 0xda3e39cb94b95bdbULL;

    std::uint32_t next() {
        std::uint64_t old = state;
        state = old * 6364136223846793005ULL + inc;
        auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        auto rot = static_cast<std::uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }
    void seed(std::uint64_t s) {
        state = 0;
        next();
        state += s;
        next();
    }
};

pcg32 generator;

} // namespace

void seed(std::uint64_t s) {
    generator.seed(s);
}

std::uint64_t state() {
    return generator.state;
}

void set_state(std::uint64_t s) {
    generator.state = s;
}

int range(int a, int b) {
    const std::int64_t lo = a < b ? a : b;
    const std::int64_t hi = a < b ? b : a;
    const auto span = static_cast<std::uint64_t>(hi - lo) + 1; // 1 .. 2^32
    if (span > 0xffffffffULL) return static_cast<int>(lo + generator.next());
    // Reject the top sliver of the 32-bit range so every value is equally likely.
    const std::uint64_t limit = (0x100000000ULL / span) * span;
    std::uint64_t v;
    do {
        v = generator.next();
    } while (v >= limit);
    return static_cast<int>(lo + static_cast<std::int64_t>(v % span));
}

} // namespace rng
