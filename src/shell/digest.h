#pragma once
// A fingerprint of the whole game state: every object in every list with all
// its fields, the objects they refer to, the shared globals, the high-score
// table and the random generator. Two runs that agree on it every second have
// played the same game; a recording keeps it to prove that a replay does.
#include <cstdint>
#include <span>

namespace shell {

std::uint64_t game_digest();

// A fingerprint of the picture in the frame: FNV-1a over its pixels, a word
// (0xRRGGBB) at a time. Two builds that agree on it for every frame drew the same game.
std::uint64_t picture_digest();
// The same of any picture of the frame's size, 0xRRGGBB a pixel (the top
// byte is not looked at), row by row: a screenshot read back, say.
std::uint64_t picture_digest(std::span<const std::uint32_t> pixels);

} // namespace shell
