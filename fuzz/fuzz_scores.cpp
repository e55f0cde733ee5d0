// Any bytes at all, handed to the score loader as the contents of scores.dat.
// Besides the sanitizers' own checks (no read or write outside the table or
// the input), each input must keep the loader's promises, and entering a score
// into whatever table it produced must keep the 21 best, best first.
#include "shell/scores.h"
#include "world/state.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <span>
#include <vector>

namespace {

// Ends the run with the input that broke a promise; libFuzzer keeps it.
void check(bool promise_kept) {
    if (!promise_kept) std::abort();
}

std::int32_t little_endian(const std::uint8_t* p) {
    return static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                     std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A table that is not empty beforehand, so that the entries a short file
    // does not reach can be seen to keep their values.
    score_file::table scores;
    for (std::size_t i = 0; i < scores.size(); ++i)
        scores[i] = static_cast<std::int32_t>(0x5A5A0000u + i);
    const score_file::table before = scores;
    score_file::decode(std::span(data, size), scores);

    // One value for each group of up to 4 bytes, 21 at most; the rest as before.
    const std::size_t values = std::min<std::size_t>((size + 3) / 4, scores.size());
    for (std::size_t i = values; i < scores.size(); ++i)
        check(scores[i] == before[i]);

    // Written back, the table gives the bytes it was read from: every byte of
    // the first 84, and zeros for the high-order bytes a short last value lacked.
    const auto file = score_file::encode(scores);
    const std::size_t used = std::min(size, score_file::size);
    check(std::equal(data, data + used, file.begin()));
    for (std::size_t k = used; k < 4 * values; ++k)
        check(file[k] == 0);

    // The bytes past the table are ignored by the loader; the score entered
    // next comes from them where there are any.
    const std::int32_t value = size >= score_file::size + 4 ? little_endian(data + score_file::size)
                                                            : static_cast<std::int32_t>(size) - 42;
    std::vector<std::int32_t> all(scores.begin(), scores.end());
    all.push_back(value);
    std::sort(all.begin(), all.end(), std::greater<>());
    game::score_table = scores;
    add_score(value);
    check(std::equal(game::score_table.begin(), game::score_table.end(), all.begin()));
    return 0;
}
