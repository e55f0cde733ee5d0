// Included first in every file of the page's SIMD build (web/CMakeLists.txt),
// before the rasterizer's SSE2 loops include Emscripten's SSE2 headers, which
// give each SSE2 intrinsic on WebAssembly's SIMD. Most are one or two of its
// instructions; the few that are much slower there are replaced here by ones
// that give the same bits.
#pragma once

#include <cstdint>
#include <emmintrin.h>
#include <wasm_simd128.h>

// Each lane truncated toward zero, and 0x80000000 where the float is not a
// number or lies outside an int's range, as SSE2's own conversion does.
// Emscripten's converts the four lanes one by one through memory, each with
// a rounding and two tests; WebAssembly's saturating conversion gives the
// same in range, and the lanes outside it are set after.
inline __m128i voltrane_cvttps_epi32(__m128 a) {
    const v128_t v = reinterpret_cast<v128_t>(a);
    const v128_t in_range = wasm_f32x4_lt(wasm_f32x4_abs(v), wasm_f32x4_splat(2147483648.0f));
    return reinterpret_cast<__m128i>(
        wasm_v128_bitselect(wasm_i32x4_trunc_sat_f32x4(v), wasm_i32x4_splat(INT32_MIN), in_range));
}
#define _mm_cvttps_epi32 voltrane_cvttps_epi32
