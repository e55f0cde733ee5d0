// The page's replacements for Emscripten's SSE2 intrinsics (src/web/sse2_on_wasm.h)
// against what SSE2 itself gives, run by tests/web/run.sh in node (built with
// the page: a WebAssembly program, not one of the desktop's tests). Every
// case differs from at least one easier answer: WebAssembly's saturating
// conversion alone (the largest int above the range, 0 for not a number), or
// a rounding instead of a truncation.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <emmintrin.h>
#include <limits>

namespace {

struct four {
    float in[4];
    std::int32_t want[4];
};

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr std::int32_t indefinite = INT32_MIN; // SSE2's answer outside the range

const four cases[] = {
    // Truncation toward zero on both sides of zero.
    {{0.99f, -0.99f, 1.5f, -1.5f}, {0, 0, 1, -1}},
    {{-0.0f, 799.999f, -8193.75f, 16777216.0f}, {0, 799, -8193, 16777216}},
    // The edges of the range: the largest float below 2^31 and -2^31 itself
    // convert; 2^31 and the float below -2^31 do not.
    {{2147483520.0f, -2147483648.0f, 2147483648.0f, -2147483904.0f},
     {2147483520, indefinite, indefinite, indefinite}},
    // Far outside, infinities and not a number, each beside lanes that convert.
    {{3e9f, -3e9f, inf, -inf}, {indefinite, indefinite, indefinite, indefinite}},
    {{std::nanf(""), 7.25f, -std::nanf(""), -7.25f}, {indefinite, 7, indefinite, -7}},
};

} // namespace

int main() {
    int failures = 0;
    for (const four& c : cases) {
        alignas(16) std::int32_t got[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(got), _mm_cvttps_epi32(_mm_loadu_ps(c.in)));
        for (int i = 0; i < 4; ++i)
            if (got[i] != c.want[i]) {
                std::printf("FAIL _mm_cvttps_epi32 lane %d of %g: %d, not %d\n", i,
                            static_cast<double>(c.in[i]), got[i], c.want[i]);
                ++failures;
            }
    }
    if (failures == 0) std::printf("ok   the page's _mm_cvttps_epi32 gives SSE2's answers\n");
    return failures == 0 ? 0 : 1;
}
