#include "draw/raster.h"

#include "common/trig.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <type_traits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace raster {
namespace {

// Frame pixels are 0x00RRGGBB; pictures 0xAARRGGBB. Every blend works on each
// of the three colour channels alone, in whole numbers, in one of the two ways
// SDL does:
//  - "over": per-pixel alpha, a channel becomes (s * a >> 8) + (d * (255 - a) >> 8),
//    alpha 0 leaves the pixel, alpha 255 copies the colour (shapes, and
//    pictures drawn untinted);
//  - "/255": every product divided by 255, cut toward zero (boxes, points, and
//    pictures drawn tinted or faded).
// x / 255 == (x + 1 + (x >> 8)) >> 8 for every x up to 255 * 255, which keeps
// the division in 16-bit lanes.
constexpr std::uint32_t rgb_mask = 0x00ffffffu;

inline unsigned div255(unsigned x) {
    return (x + 1 + (x >> 8)) >> 8;
}
inline unsigned ch(std::uint32_t p, int shift) {
    return (p >> shift) & 255u;
}
inline std::uint32_t pack(unsigned r, unsigned g, unsigned b) {
    return (r << 16) | (g << 8) | b;
}

// `n` pixels of one value. Where the frame's memory is cold (the window's
// surface, read by the X server since the last frame), plain stores first
// read every line they write; the processor's string stores do not, and take
// about half the time.
void fill_pixels(std::uint32_t* d, std::size_t n, std::uint32_t v) {
    if (v == 0) {
        std::memset(d, 0, n * sizeof(std::uint32_t));
        return;
    }
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("rep stosl" : "+D"(d), "+c"(n) : "a"(v) : "memory");
#else
    std::fill(d, d + n, v);
#endif
}

// ---- the plain loops: the reference the SIMD loops must match ----

// A box or point: d = d * (255 - a) / 255 + s', s' the colour already times a / 255.
void fill_blend_scalar(std::uint32_t* d, int n, std::uint32_t s, unsigned inva) {
    for (int i = 0; i < n; ++i) {
        const std::uint32_t p = d[i];
        d[i] = pack(div255(ch(p, 16) * inva) + ch(s, 16), div255(ch(p, 8) * inva) + ch(s, 8),
                    div255(ch(p, 0) * inva) + ch(s, 0));
    }
}

// A shape's pixel: d = c + (d * (255 - a) >> 8), c the colour already times a >> 8.
void over_blend_scalar(std::uint32_t* d, int n, std::uint32_t c, unsigned inva) {
    for (int i = 0; i < n; ++i) {
        const std::uint32_t p = d[i];
        d[i] = pack(ch(c, 16) + ((ch(p, 16) * inva) >> 8), ch(c, 8) + ((ch(p, 8) * inva) >> 8),
                    ch(c, 0) + ((ch(p, 0) * inva) >> 8));
    }
}

// A picture by its own alpha, untinted.
void blit_over_scalar(std::uint32_t* d, const std::uint32_t* s, int n) {
    for (int i = 0; i < n; ++i) {
        const std::uint32_t p = s[i];
        const unsigned a = p >> 24;
        if (a == 0) continue;
        if (a == 255) {
            d[i] = p & rgb_mask;
            continue;
        }
        const std::uint32_t q = d[i];
        const unsigned ia = 255 - a;
        d[i] = pack(((ch(p, 16) * a) >> 8) + ((ch(q, 16) * ia) >> 8),
                    ((ch(p, 8) * a) >> 8) + ((ch(q, 8) * ia) >> 8),
                    ((ch(p, 0) * a) >> 8) + ((ch(q, 0) * ia) >> 8));
    }
}

// A picture tinted by `mod` (0xAARRGGBB): colour and alpha times the tint / 255,
// the colour times the alpha / 255, over the frame times (255 - alpha) / 255.
void blit_tinted_scalar(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t mod) {
    const unsigned mr = ch(mod, 16), mg = ch(mod, 8), mb = ch(mod, 0), ma = mod >> 24;
    for (int i = 0; i < n; ++i) {
        const std::uint32_t p = s[i], q = d[i];
        const unsigned a = div255((p >> 24) * ma), ia = 255 - a;
        const unsigned r = div255(div255(ch(p, 16) * mr) * a);
        const unsigned g = div255(div255(ch(p, 8) * mg) * a);
        const unsigned b = div255(div255(ch(p, 0) * mb) * a);
        d[i] =
            pack(r + div255(ch(q, 16) * ia), g + div255(ch(q, 8) * ia), b + div255(ch(q, 0) * ia));
    }
}

// A font's glyph, tinted: its pixels are white with the coverage `c` as alpha,
// a byte each. White where the coverage is 0 too: alpha 0 leaves the frame as
// it is whatever the colour.
constexpr std::uint32_t white = rgb_mask;
inline std::uint32_t glyph_pixel(std::uint8_t c) {
    return static_cast<std::uint32_t>(c) << 24 | white;
}
void blit_coverage_scalar(std::uint32_t* d, const std::uint8_t* c, int n, std::uint32_t mod) {
    for (int i = 0; i < n; ++i) {
        const std::uint32_t p = glyph_pixel(c[i]);
        blit_tinted_scalar(d + i, &p, 1, mod);
    }
}

#if defined(__SSE2__)
// ---- SSE2: four pixels at a time, each channel in a 16-bit lane ----

// The last one to three pixels of a row (most glyph rows have some) go
// through the four-pixel loop on a padded copy; only they are written back.
template <class Four>
inline void with_tail(std::uint32_t* d, const std::uint32_t* s, int n, Four four) {
    std::uint32_t dd[4] = {}, ss[4] = {};
    std::memcpy(dd, d, 4u * static_cast<unsigned>(n));
    std::memcpy(ss, s, 4u * static_cast<unsigned>(n));
    four(dd, ss);
    std::memcpy(d, dd, 4u * static_cast<unsigned>(n));
}

inline __m128i div255_16(__m128i x) {
    const __m128i one = _mm_set1_epi16(1);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
}
inline __m128i lanes_of(std::uint32_t p) {
    return _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(p)), _mm_setzero_si128());
}
// Each pixel's alpha lane copied to its four lanes.
inline __m128i alpha_16(__m128i x) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xff), 0xff);
}

void fill_blend_sse2(std::uint32_t* d, int n, std::uint32_t s, unsigned inva) {
    const __m128i z = _mm_setzero_si128(), ia = _mm_set1_epi16(static_cast<short>(inva));
    const __m128i c = lanes_of(s), keep = _mm_set1_epi32(static_cast<int>(rgb_mask));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i lo =
            _mm_add_epi16(div255_16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, z), ia)), c);
        const __m128i hi =
            _mm_add_epi16(div255_16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, z), ia)), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_and_si128(_mm_packus_epi16(lo, hi), keep));
    }
    fill_blend_scalar(d + i, n - i, s, inva);
}

void over_blend_sse2(std::uint32_t* d, int n, std::uint32_t c, unsigned inva) {
    const __m128i z = _mm_setzero_si128(), ia = _mm_set1_epi16(static_cast<short>(inva));
    const __m128i cc = lanes_of(c), keep = _mm_set1_epi32(static_cast<int>(rgb_mask));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i lo =
            _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, z), ia), 8), cc);
        const __m128i hi =
            _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, z), ia), 8), cc);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_and_si128(_mm_packus_epi16(lo, hi), keep));
    }
    over_blend_scalar(d + i, n - i, c, inva);
}

void blit_over_sse2(std::uint32_t* d, const std::uint32_t* s, int n) {
    const __m128i z = _mm_setzero_si128(), ff = _mm_set1_epi16(255);
    const __m128i amask = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i keep = _mm_set1_epi32(static_cast<int>(rgb_mask));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i a = _mm_and_si128(p, amask);
        const __m128i none = _mm_cmpeq_epi32(a, z);
        if (_mm_movemask_epi8(none) == 0xffff) continue;
        const __m128i full = _mm_cmpeq_epi32(a, amask);
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i plo = _mm_unpacklo_epi8(p, z), phi = _mm_unpackhi_epi8(p, z);
        const __m128i alo = alpha_16(plo), ahi = alpha_16(phi);
        const __m128i lo = _mm_add_epi16(
            _mm_srli_epi16(_mm_mullo_epi16(plo, alo), 8),
            _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(q, z), _mm_xor_si128(alo, ff)), 8));
        const __m128i hi = _mm_add_epi16(
            _mm_srli_epi16(_mm_mullo_epi16(phi, ahi), 8),
            _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(q, z), _mm_xor_si128(ahi, ff)), 8));
        __m128i r = _mm_packus_epi16(lo, hi);
        r = _mm_or_si128(_mm_and_si128(full, p), _mm_andnot_si128(full, r));
        r = _mm_or_si128(_mm_and_si128(none, q), _mm_andnot_si128(none, r));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_and_si128(r, keep));
    }
    if (i < n)
        with_tail(d + i, s + i, n - i,
                  [](std::uint32_t* dd, const std::uint32_t* ss) { blit_over_sse2(dd, ss, 4); });
}

// Four pixels `p` of a picture tinted by `m` (the tint's four channels in
// 16-bit lanes) over the frame's `q`.
inline __m128i tinted_over_sse2(__m128i p, __m128i q, __m128i m) {
    const __m128i z = _mm_setzero_si128(), ff = _mm_set1_epi16(255);
    const __m128i slo = div255_16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, z), m));
    const __m128i shi = div255_16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, z), m));
    const __m128i alo = alpha_16(slo), ahi = alpha_16(shi);
    const __m128i lo =
        _mm_add_epi16(div255_16(_mm_mullo_epi16(slo, alo)),
                      div255_16(_mm_mullo_epi16(_mm_unpacklo_epi8(q, z), _mm_xor_si128(alo, ff))));
    const __m128i hi =
        _mm_add_epi16(div255_16(_mm_mullo_epi16(shi, ahi)),
                      div255_16(_mm_mullo_epi16(_mm_unpackhi_epi8(q, z), _mm_xor_si128(ahi, ff))));
    return _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(static_cast<int>(rgb_mask)));
}

void blit_tinted_sse2(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t mod) {
    const __m128i z = _mm_setzero_si128(), m = lanes_of(mod);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        // Four pixels of no coverage (most of a glyph's box) leave the frame
        // as it is (x * 255 / 255 is x; the top byte is no part of the picture).
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(p, alpha), z)) == 0xffff) continue;
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), tinted_over_sse2(p, q, m));
    }
    if (i < n)
        with_tail(d + i, s + i, n - i, [mod](std::uint32_t* dd, const std::uint32_t* ss) {
            blit_tinted_sse2(dd, ss, 4, mod);
        });
}

// Four bytes of coverage as four of a glyph's pixels.
inline __m128i glyph_pixels_sse2(std::uint32_t four) {
    const __m128i z = _mm_setzero_si128();
    const __m128i c =
        _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(four)), z), z);
    return _mm_or_si128(_mm_slli_epi32(c, 24), _mm_set1_epi32(static_cast<int>(white)));
}

void blit_coverage_sse2(std::uint32_t* d, const std::uint8_t* c, int n, std::uint32_t mod) {
    const __m128i m = lanes_of(mod);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        std::uint32_t four;
        std::memcpy(&four, c + i, sizeof four);
        if (four == 0) continue; // no coverage: the frame stays as it is
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         tinted_over_sse2(glyph_pixels_sse2(four), q, m));
    }
    if (i < n) {
        std::uint32_t px[4];
        for (int k = 0; k < n - i; ++k)
            px[k] = glyph_pixel(c[i + k]);
        blit_tinted_sse2(d + i, px, n - i, mod);
    }
}

// ---- AVX2: eight pixels at a time, where the frame-wide loops spend their time ----
// Only on x86 itself: the browser's SIMD offers the SSE2 loops alone.
#if defined(__x86_64__) || defined(__i386__)
#define VOLTRANE_AVX2 1

__attribute__((target("avx2"))) inline __m256i div255_16x(__m256i x) {
    const __m256i one = _mm256_set1_epi16(1);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, one), _mm256_srli_epi16(x, 8)),
                             8);
}

__attribute__((target("avx2"))) void fill_blend_avx2(std::uint32_t* d, int n, std::uint32_t s,
                                                     unsigned inva) {
    const __m256i z = _mm256_setzero_si256(), ia = _mm256_set1_epi16(static_cast<short>(inva));
    const __m256i c = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(s)), z);
    const __m256i keep = _mm256_set1_epi32(static_cast<int>(rgb_mask));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i lo =
            _mm256_add_epi16(div255_16x(_mm256_mullo_epi16(_mm256_unpacklo_epi8(p, z), ia)), c);
        const __m256i hi =
            _mm256_add_epi16(div255_16x(_mm256_mullo_epi16(_mm256_unpackhi_epi8(p, z), ia)), c);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                            _mm256_and_si256(_mm256_packus_epi16(lo, hi), keep));
    }
    fill_blend_sse2(d + i, n - i, s, inva);
}

__attribute__((target("avx2"))) void over_blend_avx2(std::uint32_t* d, int n, std::uint32_t c,
                                                     unsigned inva) {
    const __m256i z = _mm256_setzero_si256(), ia = _mm256_set1_epi16(static_cast<short>(inva));
    const __m256i cc = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(c)), z);
    const __m256i keep = _mm256_set1_epi32(static_cast<int>(rgb_mask));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i lo = _mm256_add_epi16(
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(p, z), ia), 8), cc);
        const __m256i hi = _mm256_add_epi16(
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(p, z), ia), 8), cc);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                            _mm256_and_si256(_mm256_packus_epi16(lo, hi), keep));
    }
    over_blend_sse2(d + i, n - i, c, inva);
}

__attribute__((target("avx2"))) inline __m256i alpha_16x(__m256i x) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, 0xff), 0xff);
}

// Eight pixels `p` of a picture tinted by `m` (the tint's four channels in
// 16-bit lanes) over the frame's `q`.
__attribute__((target("avx2"))) inline __m256i tinted_over_avx2(__m256i p, __m256i q, __m256i m) {
    const __m256i z = _mm256_setzero_si256(), ff = _mm256_set1_epi16(255);
    const __m256i slo = div255_16x(_mm256_mullo_epi16(_mm256_unpacklo_epi8(p, z), m));
    const __m256i shi = div255_16x(_mm256_mullo_epi16(_mm256_unpackhi_epi8(p, z), m));
    const __m256i alo = alpha_16x(slo), ahi = alpha_16x(shi);
    const __m256i lo = _mm256_add_epi16(
        div255_16x(_mm256_mullo_epi16(slo, alo)),
        div255_16x(_mm256_mullo_epi16(_mm256_unpacklo_epi8(q, z), _mm256_xor_si256(alo, ff))));
    const __m256i hi = _mm256_add_epi16(
        div255_16x(_mm256_mullo_epi16(shi, ahi)),
        div255_16x(_mm256_mullo_epi16(_mm256_unpackhi_epi8(q, z), _mm256_xor_si256(ahi, ff))));
    return _mm256_and_si256(_mm256_packus_epi16(lo, hi),
                            _mm256_set1_epi32(static_cast<int>(rgb_mask)));
}

// Glyphs of the title's and the HUD's text: eight pixels at a time, as the
// SSE2 loop does four. The last one to seven pixels of a row (most glyph rows
// are shorter than eight) are loaded and stored under a mask: the pixels past
// the row are neither read nor written.
__attribute__((target("avx2"))) void blit_tinted_avx2(std::uint32_t* d, const std::uint32_t* s,
                                                      int n, std::uint32_t mod) {
    const __m256i m =
        _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(mod)), _mm256_setzero_si256());
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        // Eight pixels of no coverage leave the frame as it is.
        if (_mm256_testz_si256(p, alpha)) continue;
        const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), tinted_over_avx2(p, q, m));
    }
    if (i == n) return;
    const __m256i in_row =
        _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i p = _mm256_maskload_epi32(reinterpret_cast<const int*>(s + i), in_row);
    if (_mm256_testz_si256(p, alpha)) return;
    const __m256i q = _mm256_maskload_epi32(reinterpret_cast<const int*>(d + i), in_row);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(d + i), in_row, tinted_over_avx2(p, q, m));
}

// Eight bytes of coverage as eight of a glyph's pixels.
__attribute__((target("avx2"))) inline __m256i glyph_pixels_avx2(std::uint64_t eight) {
    const __m256i c = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(eight)));
    return _mm256_or_si256(_mm256_slli_epi32(c, 24), _mm256_set1_epi32(static_cast<int>(white)));
}

// A glyph from its coverage, a byte a pixel: a quarter of the memory its
// pixels take, read every time it is drawn (and seldom still in the cache
// from the frame before). The last one to seven pixels as the tinted loop
// takes them, under a mask.
__attribute__((target("avx2"))) void blit_coverage_avx2(std::uint32_t* d, const std::uint8_t* c,
                                                        int n, std::uint32_t mod) {
    const __m256i m =
        _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(mod)), _mm256_setzero_si256());
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, c + i, sizeof eight);
        if (eight == 0) continue; // no coverage: the frame stays as it is
        const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                            tinted_over_avx2(glyph_pixels_avx2(eight), q, m));
    }
    if (i == n) return;
    std::uint64_t rest = 0;
    std::memcpy(&rest, c + i, static_cast<std::size_t>(n - i));
    if (rest == 0) return;
    const __m256i in_row =
        _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i q = _mm256_maskload_epi32(reinterpret_cast<const int*>(d + i), in_row);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(d + i), in_row,
                           tinted_over_avx2(glyph_pixels_avx2(rest), q, m));
}
#endif // x86
#endif // SSE2

struct loops {
    void (*fill_blend)(std::uint32_t*, int, std::uint32_t, unsigned);
    void (*over_blend)(std::uint32_t*, int, std::uint32_t, unsigned);
    void (*blit_over)(std::uint32_t*, const std::uint32_t*, int);
    void (*blit_tinted)(std::uint32_t*, const std::uint32_t*, int, std::uint32_t);
    void (*blit_coverage)(std::uint32_t*, const std::uint8_t*, int, std::uint32_t);
};

loops loops_for(simd s) {
#if defined(VOLTRANE_AVX2)
    if (s == simd::avx2)
        return {fill_blend_avx2, over_blend_avx2, blit_over_sse2, blit_tinted_avx2,
                blit_coverage_avx2};
#endif
#if defined(__SSE2__)
    if (s == simd::sse2)
        return {fill_blend_sse2, over_blend_sse2, blit_over_sse2, blit_tinted_sse2,
                blit_coverage_sse2};
#endif
    (void)s;
    return {fill_blend_scalar, over_blend_scalar, blit_over_scalar, blit_tinted_scalar,
            blit_coverage_scalar};
}

simd detect() {
#if defined(__SSE2__)
#if defined(VOLTRANE_AVX2) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx2")) return simd::avx2;
#endif
    return simd::sse2;
#else
    return simd::scalar;
#endif
}

simd current = detect();
loops run = loops_for(current);

std::uint32_t packed(rgba c) {
    return (static_cast<std::uint32_t>(c.a) << 24) | pack(c.r, c.g, c.b);
}

// The screen's rectangle as SDL intersects with it: false when nothing is left.
// Inline: every triangle begins here, and the call cost as much as the test.
inline __attribute__((always_inline)) bool clip_to_frame(rect& r) {
    if (r.w <= 0 || r.h <= 0) return false;
    const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    const int x1 = std::min(r.x + r.w, width), y1 = std::min(r.y + r.h, height);
    if (x1 <= x0 || y1 <= y0) return false;
    r = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

// Floor of a / b for b > 0. The division cuts toward zero, and leaves a
// negative remainder exactly where that is one above the floor: no branch on
// the sign, which changes from edge to edge as no predictor can follow.
long long floor_div(long long a, long long b) {
    // Most shapes are small and near the screen: a 32-bit division, far
    // quicker than a 64-bit one, gives the same quotient.
    constexpr long long small = 1LL << 30;
    if (a > -small && a < small && b < small) {
        const int ia = static_cast<int>(a), ib = static_cast<int>(b);
        return ia / ib - (ia % ib < 0 ? 1 : 0);
    }
    return a / b - (a % b < 0 ? 1 : 0);
}

// ---- turning a picture, as SDL's rotozoomer does it ----

struct turn_box {
    rect dest;
    double cangle = 1, sangle = 0;
};

// The box the turned picture needs, relative to the unturned one's corner, and
// the sine and cosine the turning uses (reversed: SDL turns clockwise).
turn_box turned_box(int w, int h, double angle, fpoint centre) {
    const double rad = angle * (std::numbers::pi / 180.0);
    double sn, cs;
    trig::sin_cos(rad, sn, cs);
    auto turn = [&](double sx, double sy, double& dx, double& dy) {
        sx -= centre.x;
        sy -= centre.y;
        dx = cs * sx - sn * sy;
        dy = sn * sx + cs * sy;
        dx += centre.x;
        dy += centre.y;
    };
    double x0, x1, x2, x3, y0, y1, y2, y3;
    turn(0.5, 0.5, x0, y0);
    turn(w - 0.5, 0.5, x1, y1);
    turn(0.5, h - 0.5, x2, y2);
    turn(w - 0.5, h - 0.5, x3, y3);
    auto lo = [](double a, double b) { return a < b ? a : b; };
    auto hi = [](double a, double b) { return a > b ? a : b; };
    const int minx = static_cast<int>(std::floor(lo(lo(x0, x1), lo(x2, x3))));
    const int maxx = static_cast<int>(std::ceil(hi(hi(x0, x1), hi(x2, x3))));
    const int miny = static_cast<int>(std::floor(lo(lo(y0, y1), lo(y2, y3))));
    const int maxy = static_cast<int>(std::ceil(hi(hi(y0, y1), hi(y2, y3))));
    turn_box t;
    t.dest = {minx, miny, maxx - minx, maxy - miny};
    t.sangle = -sn;
    t.cangle = cs;
    int angle90 = static_cast<int>(angle / 90);
    if (angle90 == angle / 90) {
        angle90 %= 4;
        if (angle90 < 0) angle90 += 4;
        if (angle90 & 1) {
            t.dest.w = h;
            t.dest.h = w;
            t.cangle = 0;
            t.sangle = angle90 == 1 ? -1 : 1;
        } else {
            t.dest.w = w;
            t.dest.h = h;
            t.cangle = angle90 == 0 ? 1 : -1;
            t.sangle = 0;
        }
    }
    return t;
}

// A turned pixel between the four source pixels from `sp` (w to a row), `ex`
// and `ey` (16-bit fractions) of the way across and down, each channel alone:
// first along the two rows, then between the two results.
inline std::uint32_t between(const std::uint32_t* sp, int w, int ex, int ey) {
    const std::uint32_t c00 = sp[0], c01 = sp[1], c10 = sp[w], c11 = sp[w + 1];
    std::uint32_t p = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int a00 = static_cast<int>((c00 >> shift) & 255);
        const int a01 = static_cast<int>((c01 >> shift) & 255);
        const int a10 = static_cast<int>((c10 >> shift) & 255);
        const int a11 = static_cast<int>((c11 >> shift) & 255);
        const int t1 = ((((a01 - a00) * ex) >> 16) + a00) & 0xff;
        const int t2 = ((((a11 - a10) * ex) >> 16) + a10) & 0xff;
        const unsigned v = static_cast<unsigned>((((t2 - t1) * ey) >> 16) + t1) & 255u;
        p |= v << shift;
    }
    return p;
}

#if defined(__SSE2__)
// (d * f) >> 16 for 16-bit lanes d in -255..255 and one fraction f in
// 0..65535: the product's high half. The signed multiply reads f as f - 65536
// once its top bit is set, which takes d * 65536 away: it is put back.
inline __m128i times_fraction(__m128i d, int f) {
    const __m128i ff = _mm_set1_epi16(static_cast<short>(static_cast<std::uint16_t>(f)));
    return _mm_add_epi16(_mm_mulhi_epi16(d, ff), _mm_and_si128(d, _mm_srai_epi16(ff, 15)));
}
// The same pixel with the four channels of both rows in one register.
inline std::uint32_t between_sse2(const std::uint32_t* sp, int w, int ex, int ey) {
    const __m128i z = _mm_setzero_si128(), bytes = _mm_set1_epi16(0xff);
    auto two = [&z](std::uint32_t a, std::uint32_t b) {
        return _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(a)),
                                                    _mm_cvtsi32_si128(static_cast<int>(b))),
                                 z);
    };
    const __m128i left = two(sp[0], sp[w]), right = two(sp[1], sp[w + 1]);
    // t1 in the low four lanes, t2 in the high four.
    const __m128i t =
        _mm_and_si128(_mm_add_epi16(times_fraction(_mm_sub_epi16(right, left), ex), left), bytes);
    const __m128i t2 = _mm_unpackhi_epi64(t, t);
    const __m128i v =
        _mm_and_si128(_mm_add_epi16(times_fraction(_mm_sub_epi16(t2, t), ey), t), bytes);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
}
#endif

// Turns `src` (w x h, pitch w) into `dst` (t.dest's size, zeroed): a quarter
// turn moves pixels; any other angle samples each pixel's centre between four
// source pixels in 16.16 fixed point. Source pixels on the last row and column
// are never sampled, as in SDL.
void turn_picture(const std::uint32_t* src, int w, int h, std::uint32_t* dst, const turn_box& t,
                  double angle, fpoint centre) {
    const int dw = t.dest.w, dh = t.dest.h;
    int angle90 = static_cast<int>(angle / 90);
    if (angle90 == angle / 90) {
        angle90 %= 4;
        if (angle90 < 0) angle90 += 4;
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x) {
                std::uint32_t p = 0;
                switch (angle90) {
                case 0:
                    p = src[y * w + x];
                    break;
                case 1:
                    p = src[(h - 1 - x) * w + y];
                    break;
                case 2:
                    p = src[(h - 1 - y) * w + (w - 1 - x)];
                    break;
                default:
                    p = src[x * w + (w - 1 - y)];
                    break;
                }
                dst[y * dw + x] = p;
            }
        return;
    }
#if defined(__SSE2__)
    const bool simd_turn = current != simd::scalar;
    auto between_simd = between_sse2;
#else
    const bool simd_turn = false;
    auto between_simd = between;
#endif
    const int isin = static_cast<int>(t.sangle * 65536.0);
    const int icos = static_cast<int>(t.cangle * 65536.0);
    const int cx = static_cast<int>(centre.x * 65536.0);
    const int cy = static_cast<int>(centre.y * 65536.0);
    constexpr int fp_half = 1 << 15;
    const int sw = w - 1, sh = h - 1;
    for (int y = 0; y < dh; ++y) {
        const double src_x = (t.dest.x + 0 + 0.5 - centre.x);
        const double src_y = (t.dest.y + y + 0.5 - centre.y);
        int sdx = static_cast<int>((icos * src_x - isin * src_y) + cx - fp_half);
        int sdy = static_cast<int>((isin * src_x + icos * src_y) + cy - fp_half);
        std::uint32_t* out = dst + static_cast<std::ptrdiff_t>(y) * dw;
        for (int x = 0; x < dw; ++x, sdx += icos, sdy += isin) {
            const int dx = sdx >> 16, dy = sdy >> 16;
            if (dx <= -1 || dy <= -1 || dx >= sw || dy >= sh) continue;
            const std::uint32_t* sp = src + static_cast<std::ptrdiff_t>(dy) * w + dx;
            out[x] = simd_turn ? between_simd(sp, w, sdx & 0xffff, sdy & 0xffff)
                               : between(sp, w, sdx & 0xffff, sdy & 0xffff);
        }
    }
}

} // namespace

std::vector<std::int32_t> lit_columns(const std::uint32_t* pixels, int w, int h) {
    std::vector<std::int32_t> lit(2 * static_cast<std::size_t>(std::max(h, 0)), 0);
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * w;
        int first = 0, end = w;
        while (first < w && (row[first] >> 24) == 0)
            ++first;
        while (end > first && (row[end - 1] >> 24) == 0)
            --end;
        lit[2 * static_cast<std::size_t>(y)] = first;
        lit[2 * static_cast<std::size_t>(y) + 1] = end;
    }
    return lit;
}

simd best_simd() {
    return detect();
}
void use_simd(simd s) {
    if (s > detect()) s = detect();
    current = s;
    run = loops_for(s);
}
simd simd_in_use() {
    return current;
}

namespace {
constexpr std::size_t frame_pixels = static_cast<std::size_t>(width) * height;
} // namespace

canvas::canvas() : own_(frame_pixels, 0u), px_(own_.data()) {}

canvas::canvas(std::uint32_t* memory) : px_(memory) {
    clear({0, 0, 0, 255});
}

void canvas::draw_into(std::uint32_t* memory) {
    if (memory == px_ || (!memory && !own_.empty())) return;
    forget_held();
    if (memory) {
        std::copy_n(px_, frame_pixels, memory);
        std::vector<std::uint32_t>().swap(own_); // its memory given back
        px_ = memory;
        return;
    }
    own_.assign(px_, px_ + frame_pixels);
    px_ = own_.data();
}

void canvas::clear(rgba c) {
    clear_known_ = true;
    unsettled_ = true;
    cleared_ = pack(c.r, c.g, c.b);
    drawn_.fill(0);
}

template <class F> void canvas::for_each_run(blocks b, F&& f) {
    while (b) {
        const int first = std::countr_zero(b);
        const int end = first + std::countr_one(b >> first);
        b &= end < 64 ? ~blocks{0} << end : blocks{0};
        f(first * block, std::min(width, end * block));
    }
}

void canvas::write_clear_colour(int row, blocks fresh) const {
    std::uint32_t* d = px_ + static_cast<std::size_t>(row) * width;
    for_each_run(fresh, [&](int x0, int x1) {
        fill_pixels(d + x0, static_cast<std::size_t>(x1 - x0), cleared_);
    });
}

// Inlined into every primitive's rows: a small shape's rows come here at
// almost every row, where a call costs as much as the work.
inline __attribute__((always_inline)) void canvas::give_clear_colour(int row, blocks which) const {
    blocks& drawn = drawn_[static_cast<std::size_t>(row)];
    blocks& held = held_[static_cast<std::size_t>(row)];
    blocks fresh = which & ~drawn;
    drawn |= which;
    // A block that already holds the clear's colour (nothing drew on it since
    // it was last given it, in this frame or an earlier one) needs no writing.
    const blocks was_held = held_colour_ == cleared_ ? held : 0u;
    held &= ~which;
    if (!clear_known_) return; // nothing is pending
    fresh &= ~was_held;
#if defined(__SSE2__)
    // A small shape's row first draws on one block or two, each one line of
    // memory: four stores write it, where a call to memset or the string
    // stores costs several times that in setting up for 64 bytes. Blocks
    // spread wider than four keep the string stores, which do not read cold
    // lines before writing them.
    static_assert(width % block == 0 && block == 16);
    if (fresh && (fresh >> std::countr_zero(fresh)) < 16u) {
        std::uint32_t* d = px_ + static_cast<std::size_t>(row) * width;
        const __m128i c = _mm_set1_epi32(static_cast<int>(cleared_));
        for (; fresh; fresh &= fresh - 1) {
            std::uint32_t* line = d + std::countr_zero(fresh) * block;
            for (int i = 0; i < block; i += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(line + i), c);
        }
        return;
    }
#endif
    write_clear_colour(row, fresh);
}

void canvas::settle() const {
    if (!unsettled_ || !clear_known_) return;
    unsettled_ = false;
    // The blocks nothing drew on are given the clear's colour, and hold it
    // from now on until something draws on them: the next frame's clear of
    // the same colour then finds most of a mostly empty screen already done.
    // Blocks drawn on in this frame stay marked as drawn, so that drawing
    // after this still knows them.
    constexpr blocks all = blocks_of(0, width);
    for (int row = 0; row < height; ++row) {
        const blocks undrawn = all & ~drawn_[static_cast<std::size_t>(row)];
        blocks& held = held_[static_cast<std::size_t>(row)];
        write_clear_colour(row, held_colour_ == cleared_ ? undrawn & ~held : undrawn);
        held = undrawn; // the blocks drawn on hold nothing known
    }
    held_colour_ = cleared_;
}

namespace {
// One past the last of the points from i on that lie side by side along row
// y from column x, as each is cut to its pixel: two at a time where SSE2 can
// cut them (an out-of-range coordinate is cut to the same INT_MIN either way).
std::size_t run_end(std::span<const fpoint> p, std::size_t i, int x, int y) {
    std::size_t j = i + 1;
#if defined(__SSE2__)
    static_assert(sizeof(fpoint) == 2 * sizeof(float));
    __m128i want = _mm_setr_epi32(x + 1, y, x + 2, y);
    const __m128i step = _mm_setr_epi32(2, 0, 2, 0);
    for (; j + 2 <= p.size(); j += 2) {
        const __m128i at = _mm_cvttps_epi32(_mm_loadu_ps(&p[j].x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(at, want)) != 0xffff) break;
        want = _mm_add_epi32(want, step);
    }
#endif
    while (j < p.size() && static_cast<int>(p[j].y) == y &&
           static_cast<int>(p[j].x) == x + static_cast<int>(j - i))
        ++j;
    return j;
}

// One past the last of the points from i on that lie one under the other down
// column x from row y (a line straight down), as each is cut to its pixel. The
// rows are counted unsigned: a coordinate cut to INT_MIN or near INT_MAX wraps
// instead of overflowing.
std::size_t column_end(std::span<const fpoint> p, std::size_t i, int x, int y) {
    auto row_at = [y, i](std::size_t j) {
        return static_cast<int>(static_cast<unsigned>(y) + static_cast<unsigned>(j - i));
    };
    std::size_t j = i + 1;
#if defined(__SSE2__)
    __m128i want = _mm_setr_epi32(x, row_at(j), x, row_at(j + 1));
    const __m128i step = _mm_setr_epi32(0, 2, 0, 2);
    for (; j + 2 <= p.size(); j += 2) {
        const __m128i at = _mm_cvttps_epi32(_mm_loadu_ps(&p[j].x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(at, want)) != 0xffff) break;
        want = _mm_add_epi32(want, step);
    }
#endif
    while (j < p.size() && static_cast<int>(p[j].x) == x && static_cast<int>(p[j].y) == row_at(j))
        ++j;
    return j;
}
} // namespace

void canvas::points(std::span<const fpoint> p, rgba c) {
    if (c.a == 0) return; // d * 255 / 255 + 0: nothing changes
    const unsigned inva = 255u - c.a;
    const std::uint32_t s = pack(div255(c.r * c.a), div255(c.g * c.a), div255(c.b * c.a));
    std::uint32_t over_clear = 0; // what the points make of the clear's colour, once needed
    bool over_known = false;
    auto know_over_clear = [&] {
        if (c.a == 255 || over_known) return;
        over_clear = cleared_;
        fill_blend_scalar(&over_clear, 1, s, inva);
        over_known = true;
    };
    // Rows y0 to y1 - 1 of column x (within the frame), a point each, top down.
    auto column = [&](int x, int y0, int y1) {
        const blocks m = blocks_of(x, x + 1);
        std::uint32_t* d = px_ + static_cast<std::size_t>(y0) * width + x;
#if defined(__SSE2__)
        // A point in a block that does not hold the clear's colour yet (the
        // frame's sides, the prism's edges): the block's one line of memory
        // is written whole, the point in it, in four stores: no read of the
        // line, and none of the string stores' start-up for so few bytes.
        // Down a column the line is the same every row: it is made once.
        static_assert(block == 16);
        alignas(16) std::uint32_t line[block];
        bool line_made = false;
        const int at = x % block;
#endif
        for (int y = y0; y < y1; ++y, d += width) {
            const auto row = static_cast<std::size_t>(y);
            const bool fresh = clear_known_ && (m & drawn_[row]) == 0;
            if (fresh) know_over_clear();
            const std::uint32_t value = c.a == 255 ? s : over_clear;
#if defined(__SSE2__)
            const blocks held = held_colour_ == cleared_ ? held_[row] : 0u;
            if (fresh && !(held & m)) {
                if (!line_made) {
                    std::fill(line, line + block, cleared_);
                    line[at] = value;
                    line_made = true;
                }
                std::uint32_t* to = d - at;
                for (int k = 0; k < block; k += 4)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k),
                                     _mm_load_si128(reinterpret_cast<const __m128i*>(line + k)));
                drawn_[row] |= m;
                held_[row] &= ~m;
                continue;
            }
#endif
            mark_drawn_blocks(y, m);
            if (c.a == 255 || fresh)
                *d = value;
            else
                fill_blend_scalar(d, 1, s, inva);
        }
    };
    for (std::size_t i = 0; i < p.size();) {
        const int x = static_cast<int>(p[i].x), y = static_cast<int>(p[i].y);
        if (i + 1 < p.size() && static_cast<int>(p[i + 1].x) == x) {
            // Points one under the other (a line straight down: the frame's
            // sides, the prism's edges) are each a different pixel, taken
            // down the column in one go.
            const std::size_t j = column_end(p, i, x, y);
            if (j - i > 1) {
                const auto n = static_cast<unsigned>(j - i);
                i = j;
                if (x < 0 || x >= width) continue;
                // The rows on screen, from y; counted unsigned as column_end does.
                const unsigned skip = y < 0 ? std::min(n, 0u - static_cast<unsigned>(y)) : 0u;
                const unsigned top = static_cast<unsigned>(y) + skip;
                const unsigned rows = top >= static_cast<unsigned>(height)
                                          ? 0u
                                          : std::min(n - skip, static_cast<unsigned>(height) - top);
                column(x, static_cast<int>(top), static_cast<int>(top + rows));
                continue;
            }
        }
        // Points side by side along a row (a line straight across) are each
        // a different pixel, blended once: the run is blended as a span.
        std::size_t j = run_end(p, i, x, y);
        const int from = std::max(x, 0), to = std::min(x + static_cast<int>(j - i), width);
        i = j;
        if (y < 0 || y >= height || from >= to) continue;
        if (to - from == 1) { // a lone point: as a column one row long
            column(from, y, y + 1);
            continue;
        }
        const blocks m = blocks_of(from, to);
        // Blocks nothing drew on yet hold the clear's colour once given it:
        // what the points make of it is known without reading them back (a
        // read straight after the string stores waits for them to finish).
        const auto row = static_cast<std::size_t>(y);
        const bool fresh = clear_known_ && (m & drawn_[row]) == 0;
        std::uint32_t* d = &px_[row * width + from];
        if (fresh) know_over_clear();
        const std::uint32_t value = c.a == 255 ? s : over_clear;
        if (fresh && to - from >= block) {
            // A line across blocks (the floor's, the frame's top and bottom):
            // the clear's colour goes only beside it, where the blocks at its
            // ends need it and do not hold it already; the line itself is
            // written once.
            const blocks held = held_colour_ == cleared_ ? held_[row] : 0u;
            const int left = from / block * block;
            const int right = std::min(width, (to + block - 1) / block * block);
            if (!(held & blocks_of(from, from + 1))) std::fill(d - (from - left), d, cleared_);
            if (!(held & blocks_of(to - 1, to)))
                std::fill(d + (to - from), d + (right - from), cleared_);
            drawn_[row] |= m;
            held_[row] &= ~m;
            fill_pixels(d, static_cast<std::size_t>(to - from), value);
            continue;
        }
        mark_drawn_blocks(y, m);
        if (c.a == 255 || fresh)
            std::fill(d, d + (to - from), value);
        else
            run.fill_blend(d, to - from, s, inva);
    }
}

void canvas::fill_box(int x, int y, int w, int h, rgba c) {
    rect r{x, y, w, h};
    if (!clip_to_frame(r) || c.a == 0) return;
    const std::uint32_t s = pack(div255(c.r * c.a), div255(c.g * c.a), div255(c.b * c.a));
    const unsigned inva = 255u - c.a;
    // What the clear's colour becomes under this box, worked out the same way.
    std::uint32_t over_clear = cleared_;
    fill_blend_scalar(&over_clear, 1, s, inva);
    const int end = r.x + r.w;
    const blocks covered = blocks_of(r.x, end);
    // Blocks the box covers only in part keep the clear's colour beside it.
    const blocks in_part = (r.x % block ? blocks_of(r.x, r.x + 1) : 0u) |
                           (end % block && end != width ? blocks_of(end - 1, end) : 0u);
    // A blended box over the whole frame (the title's veil) leaves the blocks
    // nothing drew on as they are: they stood for one colour and go on
    // standing for what the box makes of it, written only where something
    // draws on them or the frame is shown, and not at all where the frame
    // before left that very colour.
    const bool whole =
        clear_known_ && c.a != 255 && r.x == 0 && r.y == 0 && r.w == width && r.h == height;
    for (int row = r.y; row < r.y + r.h; ++row) {
        std::uint32_t* d = &px_[static_cast<std::size_t>(row) * width];
        if (whole) {
            for_each_run(drawn_[static_cast<std::size_t>(row)],
                         [&](int x0, int x1) { run.fill_blend(d + x0, x1 - x0, s, inva); });
            continue;
        }
        if (c.a == 255 || !clear_known_) {
            mark_drawn(row, r.x, end);
            if (c.a == 255)
                std::fill(d + r.x, d + end, s);
            else
                run.fill_blend(d + r.x, r.w, s, inva);
            continue;
        }
        // The blocks nothing drew on yet hold the clear's colour (those the
        // box covers in part are given it now): the box's pixels there are
        // written with what the box makes of it, not read back and blended.
        const blocks drawn = drawn_[static_cast<std::size_t>(row)];
        mark_drawn_blocks(row, in_part);
        drawn_[static_cast<std::size_t>(row)] |= covered;
        held_[static_cast<std::size_t>(row)] &= ~covered;
        // Runs of blocks drawn on are blended; the blocks between them, which
        // only stand for the clear's colour, are only written.
        for (int x = r.x; x < end;) {
            const bool was_drawn = (drawn >> (x / block)) & 1u;
            int next = std::min(end, (x / block + 1) * block);
            while (next < end && (((drawn >> (next / block)) & 1u) != 0) == was_drawn)
                next = std::min(end, next + block);
            if (was_drawn)
                run.fill_blend(d + x, next - x, s, inva);
            else
                fill_pixels(d + x, static_cast<std::size_t>(next - x), over_clear);
            x = next;
        }
    }
    if (whole) {
        cleared_ = over_clear;
        unsettled_ = true;
    }
}

void canvas::triangle(const fpoint& fa, const fpoint& fb, const fpoint& fc, rgba color,
                      bool blend) {
    // Corners cut to whole pixels and doubled, so that pixel centres (odd
    // numbers) and corners (even) are both whole.
    struct ip {
        long long x, y;
    };
    const ip d0{2LL * static_cast<int>(fa.x), 2LL * static_cast<int>(fa.y)};
    const ip d1{2LL * static_cast<int>(fb.x), 2LL * static_cast<int>(fb.y)};
    const ip d2{2LL * static_cast<int>(fc.x), 2LL * static_cast<int>(fc.y)};
    auto cross = [](const ip& a, const ip& b, long long cx, long long cy) {
        return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
    };
    const long long area = cross(d0, d1, d2.x, d2.y);
    if (area == 0) return;
    // Pairwise, which the compiler makes conditional moves; the lists'
    // own min and max walk them with branches no predictor follows.
    auto low = [](long long a, long long b, long long c) { return std::min(std::min(a, b), c); };
    auto high = [](long long a, long long b, long long c) { return std::max(std::max(a, b), c); };
    const long long min_x = low(d0.x, d1.x, d2.x), max_x = high(d0.x, d1.x, d2.x);
    const long long min_y = low(d0.y, d1.y, d2.y), max_y = high(d0.y, d1.y, d2.y);
    rect box{static_cast<int>(min_x >> 1), static_cast<int>(min_y >> 1),
             static_cast<int>((max_x - min_x) >> 1), static_cast<int>((max_y - min_y) >> 1)};
    if (!clip_to_frame(box)) return;
    if (blend && color.a == 0) return;

    const bool clockwise = area > 0;
    const long long sign = clockwise ? 1 : -1;
    // The top-left rule: a pixel whose centre lies on an edge belongs to the
    // shape only along a top or left edge.
    auto top_left = [clockwise](const ip& a, const ip& b) {
        if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
        return (a.y == b.y && b.x < a.x) || a.y < b.y;
    };
    // Each edge bounds the row's run from one side: inside where
    // w(x) + bias >= 0, w(x) = w0 + step * x, w0 growing by a fixed amount
    // from row to row. The bound, a quotient, is carried from row to row
    // with its remainder, without dividing. A level edge (no step) bounds
    // no run: it lets a row through whole or not at all, by w0's sign; a
    // triangle with an area has at most one.
    struct bound {
        long long q, r, d, qd, rd; // the bound's quotient and remainder, divisor, step
    };
    bound starts[2] = {}, ends[2] = {};
    int n_starts = 0, n_ends = 0;
    bool level = false;
    long long level_w0 = 0, level_dw = 0;
    auto add_edge = [&](const ip& a, const ip& b) {
        const long long step = sign * 2 * (a.y - b.y);
        const long long w0 = sign * cross(a, b, 1, 2LL * box.y + 1) + (top_left(a, b) ? 0 : -1);
        const long long dw = sign * 2 * (b.x - a.x);
        if (step == 0) {
            level = true;
            level_w0 = w0;
            level_dw = dw;
            return;
        }
        // Start: x >= ceil(-w0 / step) = -floor(w0 / step). End: x <= floor(w0 / -step).
        bound e{};
        e.d = step > 0 ? step : -step;
        e.q = floor_div(w0, e.d);
        e.r = w0 - e.q * e.d;
        e.qd = floor_div(dw, e.d);
        e.rd = dw - e.qd * e.d;
        // A start or an end as the edge slopes, chosen without a branch.
        const bool start = step > 0;
        (start ? starts[n_starts] : ends[n_ends]) = e;
        n_starts += start;
        n_ends += !start;
    };
    add_edge(d1, d2);
    add_edge(d2, d0);
    add_edge(d0, d1);
    const std::uint32_t straight = pack(color.r, color.g, color.b);
    const unsigned inva = 255u - color.a;
    const std::uint32_t over =
        pack((color.r * color.a) >> 8, (color.g * color.a) >> 8, (color.b * color.a) >> 8);
    const bool copy = !blend || color.a == 255;
    // A small shape's rows are a few pixels to a few dozen, each of another
    // length: a loop's turns and its tail, guessed wrong row after row, cost
    // more than the writing. From 4 to 32 pixels the run is written by
    // eight stores of four pixels (overlapping, never beyond it), with no
    // branch on its length: four step on from its start and four back from
    // its end, each held within the run, which together cover it whole.
    auto fill_straight = [straight](std::uint32_t* d, int n) {
#if defined(__SSE2__)
        const __m128i c = _mm_set1_epi32(static_cast<int>(straight));
        auto spread = [&](int stores) {
            for (int k = 0; k < stores / 2; ++k) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + std::min(4 * k, n - 4)), c);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + std::max(n - 4 - 4 * k, 0)), c);
            }
        };
        if (n >= 4 && n <= 16) return spread(4);
        if (n > 16 && n <= 32) return spread(8);
#endif
        if (n < 4) {
            // The first, the middle and the last pixel: each of one to three.
            d[0] = straight;
            d[n / 2] = straight;
            d[n - 1] = straight;
            return;
        }
        std::fill(d, d + n, straight);
    };
    const int left = box.x, right = box.x + box.w - 1;
    // The rows, for as many bounds on each side as the triangle has (the
    // three edges' steps add up to nothing: one or two on each side, or one
    // each beside a level edge), every bound in the loop's own variables.
    // Corners within 8192 pixels of the frame's corner keep every number of
    // the walk under 2^31 (below 2^30.3 at the start, 600 rows of steps of
    // at most 2^16 on top): there it runs on 32-bit numbers, the same
    // numbers, cheaper to carry.
    auto rows = [&](auto zero, auto two_starts, auto two_ends, auto has_level) {
        using I = decltype(zero);
        struct run_bound {
            I q, r, d, qd, rd;
            // Without a branch: whether the remainder runs over follows the
            // edge's slope from row to row, which no predictor guesses well.
            I quotient() const { return q; }
            void next_row() {
                q += qd;
                r += rd;
                const I over = static_cast<I>(-static_cast<I>(r >= d)); // all ones, or none
                r -= d & over;
                q -= over;
            }
        };
        // On 32-bit numbers the quotient and the remainder share one 64-bit
        // register, q * 2^32 + r (0 <= r < d < 2^31, so that r plus its step
        // stays below 2^32 and never carries into q): half the registers
        // the loop needs, which with three bounds is what keeps them all in
        // registers. The same q and r, row for row.
        struct packed_bound {
            std::int64_t v;
            std::uint32_t d;
            std::int64_t step, carry; // qd * 2^32 + rd; 2^32 - d
            I quotient() const { return static_cast<I>(v >> 32); }
            void next_row() {
                v += step;
                const std::int64_t over =
                    -static_cast<std::int64_t>(static_cast<std::uint32_t>(v) >= d);
                v += carry & over;
            }
        };
        auto narrow = [](const bound& b) {
            if constexpr (std::is_same_v<I, int>) {
                constexpr std::int64_t one = std::int64_t{1} << 32;
                return packed_bound{b.q * one + b.r, static_cast<std::uint32_t>(b.d),
                                    b.qd * one + b.rd, one - b.d};
            } else {
                return run_bound{static_cast<I>(b.q), static_cast<I>(b.r), static_cast<I>(b.d),
                                 static_cast<I>(b.qd), static_cast<I>(b.rd)};
            }
        };
        auto s0 = narrow(starts[0]), s1 = narrow(starts[1]);
        auto e0 = narrow(ends[0]), e1 = narrow(ends[1]);
        I lw0 = static_cast<I>(level_w0);
        const I ldw = static_cast<I>(level_dw);
        for (int y = box.y; y < box.y + box.h; ++y) {
            I from = std::max(static_cast<I>(left), static_cast<I>(-s0.quotient()));
            I to = std::min(static_cast<I>(right), e0.quotient());
            s0.next_row();
            e0.next_row();
            if constexpr (decltype(two_starts)::value) {
                from = std::max(from, static_cast<I>(-s1.quotient()));
                s1.next_row();
            }
            if constexpr (decltype(two_ends)::value) {
                to = std::min(to, e1.quotient());
                e1.next_row();
            }
            if constexpr (decltype(has_level)::value) {
                const bool shut = lw0 < 0;
                lw0 += ldw;
                if (shut) continue;
            }
            // Said to be rare, which it is: without it the compiler takes the
            // fill below for the cold path, and lays it out and optimises it
            // as such.
            if (to < from) [[unlikely]]
                continue;
            const int x0 = static_cast<int>(from), n = static_cast<int>(to - from + 1);
            mark_drawn(y, x0, x0 + n);
            std::uint32_t* d = &px_[static_cast<std::size_t>(y) * width + x0];
            if (copy)
                fill_straight(d, n);
            else
                run.over_blend(d, n, over, inva);
        }
    };
    auto walk = [&](auto zero) {
        const std::true_type yes;
        const std::false_type no;
        if (level)
            rows(zero, no, no, yes);
        else if (n_starts == 2)
            rows(zero, yes, no, no);
        else
            rows(zero, no, yes, no);
    };
    constexpr long long near = 1LL << 14; // doubled, 8192 pixels
    auto near_frame = [](const ip& p) {
        return p.x > -near && p.x < near && p.y > -near && p.y < near;
    };
    if (near_frame(d0) && near_frame(d1) && near_frame(d2))
        walk(0);
    else
        walk(0LL);
}

void canvas::geometry(std::span<const vertex> v, std::span<const int> indices, bool blend) {
    // The pairing of triangles into boxes is SDL's own: two triangles in a
    // row that share two corners, make a right angle each about the same
    // diagonal, and have one colour become one box, filled blended.
    const int count = static_cast<int>(indices.size());
    const int nv = static_cast<int>(v.size());
    if (nv < 3 || count % 3 != 0) return;
    for (int k : indices)
        if (k < 0 || k >= nv) return;
    auto tri = [&](const int* k, bool b) {
        triangle(v[k[0]].at, v[k[1]].at, v[k[2]].at, v[k[0]].color, b);
    };
    int prev[3] = {-1, -1, -1};
    for (int i = 0; i < count; i += 3) {
        const int k0 = indices[i], k1 = indices[i + 1], k2 = indices[i + 2];
        if (prev[0] == -1) {
            prev[0] = k0;
            prev[1] = k1;
            prev[2] = k2;
            continue;
        }
        int shared = 0;
        for (int p : prev)
            if (p == k0 || p == k1 || p == k2) ++shared;
        bool quad = shared == 2;
        int A = -1, B = -1, C = -1, C2 = -1;
        if (quad) {
            const float x0 = v[k0].at.x, y0 = v[k0].at.y, x1 = v[k1].at.x, y1 = v[k1].at.y,
                        x2 = v[k2].at.x, y2 = v[k2].at.y;
            if (x0 <= x1 && y0 <= y1)
                A = (x0 <= x2 && y0 <= y2) ? k0 : k2;
            else
                A = (x1 <= x2 && y1 <= y2) ? k1 : k2;
            if (x0 >= x1 && y0 >= y1)
                B = (x0 >= x2 && y0 >= y2) ? k0 : k2;
            else
                B = (x1 >= x2 && y1 >= y2) ? k1 : k2;
            C = (k0 != A && k0 != B) ? k0 : (k1 != A && k1 != B) ? k1 : k2;
            C2 = (prev[0] != A && prev[0] != B)   ? prev[0]
                 : (prev[1] != A && prev[1] != B) ? prev[1]
                                                  : prev[2];
            const fpoint a = v[A].at, b = v[B].at;
            auto right = [&](const fpoint& c) {
                return (a.x == c.x && b.y == c.y) || (a.y == c.y && b.x == c.x);
            };
            quad = right(v[C].at) && right(v[C2].at) && v[A].color == v[B].color &&
                   v[A].color == v[C].color && v[A].color == v[C2].color;
        }
        if (quad) {
            const fpoint a = v[A].at, b = v[B].at;
            const float w = b.x - a.x, h = b.y - a.y;
            if (w != 0.0f && h != 0.0f)
                fill_box(static_cast<int>(a.x), static_cast<int>(a.y),
                         std::max(static_cast<int>(w), 1), std::max(static_cast<int>(h), 1),
                         v[k0].color);
            // The box is filled blended, and the triangles after it in this
            // call are too.
            blend = true;
            prev[0] = -1;
        } else {
            tri(prev, blend);
            prev[0] = k0;
            prev[1] = k1;
            prev[2] = k2;
        }
    }
    if (prev[0] != -1) tri(prev, blend);
}

void canvas::blit(const std::uint32_t* src, int src_pitch, int sw, int sh, int dx, int dy, rgba mod,
                  const std::int32_t* lit, const std::uint8_t* coverage) {
    const int coverage_pitch = sw;
    // Clipped to the frame the way SDL clips a blit.
    int sx = 0, sy = 0;
    if (dx < 0) {
        sw += dx;
        sx -= dx;
        dx = 0;
    }
    if (dx + sw > width) sw = width - dx;
    if (dy < 0) {
        sh += dy;
        sy -= dy;
        dy = 0;
    }
    if (dy + sh > height) sh = height - dy;
    if (sw <= 0 || sh <= 0) return;
    const bool tinted = (mod.r & mod.g & mod.b) != 255 || mod.a != 255;
    const std::uint32_t m = packed(mod);
    for (int row = 0; row < sh; ++row) {
        // The source columns of this row that can change a pixel.
        int from = sx, to = sx + sw;
        if (lit) {
            from = std::max(from, lit[2 * (sy + row)]);
            to = std::min(to, lit[2 * (sy + row) + 1]);
            if (to <= from) continue;
        }
        const std::uint32_t* s = src + static_cast<std::ptrdiff_t>(sy + row) * src_pitch + from;
        mark_drawn(dy + row, dx + (from - sx), dx + (to - sx));
        std::uint32_t* d = &px_[static_cast<std::size_t>(dy + row) * width + dx + (from - sx)];
        if (tinted && coverage)
            run.blit_coverage(
                d, coverage + static_cast<std::ptrdiff_t>(sy + row) * coverage_pitch + from,
                to - from, m);
        else if (tinted)
            run.blit_tinted(d, s, to - from, m);
        else
            run.blit_over(d, s, to - from);
    }
}

void canvas::copy(const picture& pic, const rect& src, const frect& dst, double angle,
                  fpoint centre, rgba mod) {
    if (!pic.pixels || pic.w <= 0 || pic.h <= 0) return;
    // The part asked for, within the picture.
    rect part = src;
    {
        const int x0 = std::max(part.x, 0), y0 = std::max(part.y, 0);
        const int x1 = std::min(part.x + part.w, pic.w), y1 = std::min(part.y + part.h, pic.h);
        if (part.w <= 0 || part.h <= 0 || x1 <= x0 || y1 <= y0) return;
        part = {x0, y0, x1 - x0, y1 - y0};
    }
    const int dx = static_cast<int>(dst.x), dy = static_cast<int>(dst.y);
    const int dw = static_cast<int>(dst.w), dh = static_cast<int>(dst.h);
    // Copies are never scaled: a size that differs draws nothing.
    if (dw != part.w || dh != part.h) return;
    const std::uint32_t* from = pic.pixels + static_cast<std::ptrdiff_t>(part.y) * pic.w + part.x;
    if (static_cast<int>(angle / 360) == angle / 360) {
        // Unturned: nothing at all unless the box meets the screen.
        if (!(dst.w > 0 && dst.h > 0 && dst.x < width && dst.x + dst.w > 0 && dst.y < height &&
              dst.y + dst.h > 0))
            return;
        const bool whole = part.w == pic.w && part.h == pic.h;
        // The coverage is that of the part asked for: of no use if that was
        // cut to the picture.
        const bool as_asked = part.x == src.x && part.y == src.y && part.w == src.w;
        blit(from, pic.w, dw, dh, dx, dy, mod, whole ? pic.lit : nullptr,
             as_asked ? pic.coverage : nullptr);
        return;
    }
    std::uint64_t angle_bits = 0;
    std::memcpy(&angle_bits, &angle, sizeof angle_bits);
    std::uint32_t fx = 0, fy = 0;
    std::memcpy(&fx, &centre.x, sizeof fx);
    std::memcpy(&fy, &centre.y, sizeof fy);
    const std::uint64_t centre_bits = (static_cast<std::uint64_t>(fx) << 32) | fy;
    const auto row_bytes = 4u * static_cast<std::size_t>(dw);
    auto same_source = [&](const turned& t) {
        if (t.from != from || t.pitch != pic.w || t.w != dw || t.h != dh || t.angle != angle_bits ||
            t.centre != centre_bits)
            return false;
        for (int y = 0; y < dh; ++y)
            if (std::memcmp(&t.source[static_cast<std::size_t>(y) * dw],
                            from + static_cast<std::ptrdiff_t>(y) * pic.w, row_bytes) != 0)
                return false;
        return true;
    };
    for (const turned& t : turned_)
        if (same_source(t)) {
            blit(t.pixels.data(), t.box.w, t.box.w, t.box.h, dx + t.box.x, dy + t.box.y, mod,
                 t.lit.data());
            return;
        }
    const turn_box t = turned_box(dw, dh, angle, centre);
    if (t.dest.w <= 0 || t.dest.h <= 0) return;
    constexpr std::size_t kept = 64;
    turned* slot_at = nullptr;
    if (turned_.size() < kept)
        slot_at = &turned_.emplace_back();
    else
        slot_at = &turned_[next_turned_++ % kept];
    turned& slot = *slot_at;
    slot.from = from;
    slot.pitch = pic.w;
    slot.w = dw;
    slot.h = dh;
    slot.angle = angle_bits;
    slot.centre = centre_bits;
    // The part of the picture, cut out row by row: what is turned, and what
    // the next lookup compares with.
    slot.source.resize(static_cast<std::size_t>(dw) * dh);
    for (int y = 0; y < dh; ++y)
        std::memcpy(&slot.source[static_cast<std::size_t>(y) * dw],
                    from + static_cast<std::ptrdiff_t>(y) * pic.w, row_bytes);
    slot.box = t.dest;
    slot.pixels.assign(static_cast<std::size_t>(t.dest.w) * t.dest.h, 0u);
    turn_picture(slot.source.data(), dw, dh, slot.pixels.data(), t, angle, centre);
    slot.lit = lit_columns(slot.pixels.data(), t.dest.w, t.dest.h);
    blit(slot.pixels.data(), t.dest.w, t.dest.w, t.dest.h, dx + t.dest.x, dy + t.dest.y, mod,
         slot.lit.data());
}

} // namespace raster
