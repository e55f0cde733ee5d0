#include "platform/assets.h"
#include "platform/audio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::span<const unsigned char> music_bytes() {
    asset_store::register_embedded();
    return asset_store::open("incbin::Music.ogg");
}

// The single-decoder result of the real music, decoded once for the whole test program.
const audio::pcm& reference_music() {
    static const audio::pcm decoded = [] {
        audio::pcm out;
        audio::decode_ogg(music_bytes(), out);
        return out;
    }();
    return decoded;
}

// Index of the first sample where the two differ, or nothing when they are identical.
std::optional<std::size_t> first_difference(const decltype(audio::pcm::samples)& a,
                                            const decltype(audio::pcm::samples)& b) {
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (ia == a.end() && ib == b.end()) return std::nullopt;
    return static_cast<std::size_t>(ia - a.begin());
}

// Offset of the Ogg page that starts at or after `from`.
std::size_t next_page(std::span<const unsigned char> bytes, std::size_t from) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return text.find("OggS", from);
}

// Ogg's page checksum (CRC-32, polynomial 0x04c11db7, MSB first, from 0), to forge pages that
// are well-formed but say something false.
std::uint32_t ogg_crc(std::span<const unsigned char> page) {
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < page.size(); ++i) {
        crc ^= std::uint32_t{i >= 22 && i < 26 ? 0u : page[i]} << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

std::size_t page_size(std::span<const unsigned char> bytes, std::size_t page) {
    const std::size_t segments = bytes[page + 26];
    std::size_t size = 27 + segments;
    for (std::size_t i = 0; i < segments; ++i)
        size += bytes[page + 27 + i];
    return size;
}

// The music with its last page's granule position (the stream's stated length) moved by
// `delta` frames and the page's checksum made good again.
std::vector<unsigned char> with_stated_length_moved(std::span<const unsigned char> music,
                                                    std::int64_t delta) {
    std::vector<unsigned char> out(music.begin(), music.end());
    const std::string_view text(reinterpret_cast<const char*>(out.data()), out.size());
    const std::size_t last = text.rfind("OggS");
    std::int64_t granule = 0;
    for (int i = 7; i >= 0; --i)
        granule = granule << 8 | out[last + 6 + i];
    granule += delta;
    for (int i = 0; i < 8; ++i)
        out[last + 6 + i] = static_cast<unsigned char>(granule >> (8 * i));
    const std::uint32_t crc =
        ogg_crc(std::span<const unsigned char>(out).subspan(last, page_size(out, last)));
    for (int i = 0; i < 4; ++i)
        out[last + 22 + i] = static_cast<unsigned char>(crc >> (8 * i));
    return out;
}

// Sets an environment variable for the length of a test and puts the old value back.
class scoped_env {
  public:
    scoped_env(const char* name, const char* value, bool overwrite = true) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, overwrite ? 1 : 0);
    }
    ~scoped_env() {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    scoped_env(const scoped_env&) = delete;
    scoped_env& operator=(const scoped_env&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

// A tiny stereo piece whose every sample tells where it came from: frame f holds
// (100 f + 1, 100 f + 2).
audio::pcm numbered_pcm(int frames, int channels = 2) {
    audio::pcm p;
    p.channels = channels;
    p.rate = 44100;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            p.samples.push_back(static_cast<std::int16_t>(100 * f + c + 1));
    return p;
}

// Which source frame each output frame came from, read back from the numbering.
std::vector<int> source_frames(std::span<const std::int16_t> out, int channels) {
    std::vector<int> frames;
    for (std::size_t i = 0; i + channels <= out.size(); i += channels) {
        const int f = (out[i] - 1) / 100;
        for (int c = 0; c < channels; ++c)
            EXPECT_EQ(out[i + c], 100 * f + c + 1) << "frame " << i / channels << " is torn";
        frames.push_back(f);
    }
    return frames;
}

// ---- Decoding ------------------------------------------------------------------------------

TEST(AudioDecode, EmbeddedMusicIsStereo44100AndExactly162Seconds) {
    ASSERT_FALSE(music_bytes().empty()) << "Music.ogg is not embedded";
    const audio::pcm& music = reference_music();
    EXPECT_EQ(music.channels, 2);
    EXPECT_EQ(music.rate, 44100);
    EXPECT_EQ(music.frames(), std::size_t{162} * 44100);
    EXPECT_EQ(music.samples.size(), music.frames() * 2);
    // Real music, not a run of silence.
    const auto loudest =
        std::max_element(music.samples.begin(), music.samples.end(),
                         [](std::int16_t a, std::int16_t b) { return std::abs(a) < std::abs(b); });
    ASSERT_NE(loudest, music.samples.end());
    EXPECT_GT(std::abs(*loudest), 1000);

    // Samples in the wrong byte order turn music into noise: neighbouring samples of a real
    // recording differ far less than the samples themselves swing.
    double swing = 0, step = 0;
    for (std::size_t i = 2; i < music.samples.size(); i += 2) {
        swing += std::abs(music.samples[i]);
        step += std::abs(music.samples[i] - music.samples[i - 2]);
    }
    EXPECT_LT(step, 0.5 * swing);
}

TEST(AudioDecode, SplitDecodeIsByteIdenticalToSingleDecoder) {
    const audio::pcm& single = reference_music();
    ASSERT_GT(single.frames(), 0u);

    audio::pcm split;
    ASSERT_TRUE(audio::decode_ogg_split(music_bytes(), split));
    EXPECT_EQ(split.channels, single.channels);
    EXPECT_EQ(split.rate, single.rate);
    EXPECT_EQ(split.samples.size(), single.samples.size());
    const auto diff = first_difference(split.samples, single.samples);
    EXPECT_FALSE(diff) << "first different sample: " << *diff << " (frame "
                       << *diff / static_cast<std::size_t>(single.channels) << " of "
                       << single.frames() << ")";
}

TEST(AudioDecode, PendingDecodeHandsOverTheSameMusic) {
    audio::pending_decode pending(music_bytes());
    const std::shared_ptr<const audio::pcm> music = pending.get();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->channels, reference_music().channels);
    EXPECT_EQ(music->rate, reference_music().rate);
    EXPECT_FALSE(first_difference(music->samples, reference_music().samples));
    // Asking again neither blocks nor loses the result.
    EXPECT_EQ(pending.get(), music);
}

TEST(AudioDecode, PendingDecodeOfBadBytesGivesNullAndUnclaimedDecodeIsJoined) {
    const std::vector<unsigned char> garbage(5000, 0x5a);
    audio::pending_decode bad(garbage);
    EXPECT_EQ(bad.get(), nullptr);

    // Destroyed while still decoding, its result never asked for: must join, not crash
    // or leak (the sanitizer build checks the latter).
    { audio::pending_decode unclaimed(music_bytes()); }
}

TEST(AudioDecode, SlicedDecodeGrowsToTheSameMusicAndPlaysOnlyWhatIsThere) {
    audio::sliced_decode sliced(music_bytes());
    const std::shared_ptr<const audio::pcm> music = sliced.music();
    ASSERT_NE(music, nullptr);
    const audio::pcm& whole = reference_music();
    EXPECT_EQ(music->channels, whole.channels);
    EXPECT_EQ(music->rate, whole.rate);
    EXPECT_EQ(music->frames(), whole.frames());
    EXPECT_EQ(music->ready(), 0u);

    // Before the first slice the device gets silence, and its place stays at the start.
    std::vector<std::int16_t> out(64 * static_cast<std::size_t>(whole.channels), 7);
    EXPECT_EQ(audio::fill_looping(*music, 0, out), 0u);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::int16_t v) { return v == 0; }));

    // Slices of odd sizes, not lined up with the decoder's packets or chunks.
    std::size_t steps = 0;
    std::size_t last_ready = 0;
    while (sliced.step(steps % 2 ? 1234 : 9001)) {
        ++steps;
        EXPECT_GT(music->ready(), last_ready);
        last_ready = music->ready();
    }
    EXPECT_EQ(music->ready(), whole.frames());
    EXPECT_FALSE(first_difference(music->samples, whole.samples));
    EXPECT_FALSE(sliced.step(1000)); // done stays done

    // Once whole, the loop joins end to start.
    const std::size_t near_end = whole.frames() - 10;
    EXPECT_EQ(audio::fill_looping(*music, near_end, out), 54u);
}

TEST(AudioDecode, SlicedDecodeOfBadBytesHasNoMusic) {
    const std::vector<unsigned char> garbage(5000, 0x5a);
    audio::sliced_decode bad(garbage);
    EXPECT_EQ(bad.music(), nullptr);
    EXPECT_FALSE(bad.step(4096));
}

TEST(AudioDecode, DamagedBytesAreRejectedByBothDecoders) {
    const std::span<const unsigned char> music = music_bytes();
    ASSERT_GT(music.size(), 100000u);
    const std::vector<unsigned char> whole(music.begin(), music.end());

    std::vector<unsigned char> flipped = whole;
    flipped[flipped.size() / 2] ^= 0x10;
    std::vector<unsigned char> noise(20000);
    std::uint32_t x = 12345;
    for (auto& b : noise) {
        x = x * 1103515245u + 12345u;
        b = static_cast<unsigned char>(x >> 16);
    }
    // A cut exactly between two pages leaves well-formed pages, but no end of stream.
    const std::size_t page_cut = next_page(music, music.size() / 2);
    ASSERT_NE(page_cut, std::string_view::npos);
    // Pages with good checksums, but the stream breaks its own word.
    const std::size_t mid_page = next_page(music, music.size() / 2);
    std::vector<unsigned char> page_missing(whole.begin(), whole.begin() + mid_page);
    page_missing.insert(page_missing.end(), whole.begin() + mid_page + page_size(music, mid_page),
                        whole.end());
    const std::vector<unsigned char> claims_more = with_stated_length_moved(music, 5000);
    const std::vector<unsigned char> claims_less = with_stated_length_moved(music, -5000);
    std::vector<unsigned char> last_page_flipped = whole;
    last_page_flipped[last_page_flipped.size() - 10] ^= 0x01;
    // Garbage that starts like an Ogg page.
    std::vector<unsigned char> fake_page = {'O', 'g', 'g', 'S', 0, 2, 0, 0};
    fake_page.resize(300, 0xff);

    struct damaged {
        const char* what;
        std::span<const unsigned char> bytes;
    };
    const damaged cases[] = {
        {"no bytes at all", {}},
        {"noise", noise},
        {"an Ogg capture pattern followed by junk", fake_page},
        {"the first 58 bytes (part of the first page)", music.first(58)},
        {"the first 4 KB (headers only)", music.first(4096)},
        {"cut in the middle of a page", music.first(music.size() / 2 + 17)},
        {"cut exactly at a page boundary", music.first(page_cut)},
        {"all but the last byte", music.first(music.size() - 1)},
        {"one bit flipped in the middle", flipped},
        {"one bit flipped in the last page", last_page_flipped},
        {"a page missing from the middle", page_missing},
        {"a stated length 5000 frames longer than the audio", claims_more},
        {"a stated length 5000 frames shorter than the audio", claims_less},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        audio::pcm single = numbered_pcm(3);
        EXPECT_FALSE(audio::decode_ogg(c.bytes, single));
        EXPECT_TRUE(single.samples.empty());
        EXPECT_EQ(single.channels, 0);

        audio::pcm split = numbered_pcm(3);
        EXPECT_FALSE(audio::decode_ogg_split(c.bytes, split));
        EXPECT_TRUE(split.samples.empty());
        EXPECT_EQ(split.channels, 0);
    }
}

// ---- The loop ------------------------------------------------------------------------------

TEST(AudioLoop, FillWrapsToTheStartSampleExactly) {
    const audio::pcm four = numbered_pcm(4);
    struct fill_case {
        std::size_t start;
        std::size_t frames;
        std::vector<int> expected;
        std::size_t next;
    };
    const fill_case cases[] = {
        {3, 10, {3, 0, 1, 2, 3, 0, 1, 2, 3, 0}, 1},
        {0, 4, {0, 1, 2, 3}, 0},
        {2, 2, {2, 3}, 0},
        {1, 1, {1}, 2},
        {2, 0, {}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("start " + std::to_string(c.start) + ", " + std::to_string(c.frames) +
                     " frames");
        std::vector<std::int16_t> out(c.frames * 2, -1);
        EXPECT_EQ(audio::fill_looping(four, c.start, out), c.next);
        EXPECT_EQ(source_frames(out, 2), c.expected);
    }
}

TEST(AudioLoop, BuffersOfAnySizeJoinIntoOneSeamlessLoop) {
    // Buffers that never line up with the loop's length, as a device would ask for them.
    const audio::pcm seven = numbered_pcm(7, 1);
    std::vector<int> heard;
    std::size_t pos = 0;
    for (std::size_t size : {3, 5, 1, 8, 13, 2, 7, 9}) {
        std::vector<std::int16_t> out(size);
        pos = audio::fill_looping(seven, pos, out);
        const auto frames = source_frames(out, 1);
        heard.insert(heard.end(), frames.begin(), frames.end());
    }
    ASSERT_EQ(heard.size(), 48u);
    for (std::size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], static_cast<int>(i % 7)) << "at frame " << i;
    EXPECT_EQ(pos, 48u % 7);
}

// Music still being decoded plays up to the end of its decoded part and no
// further: silence after it, and the next copy starts there again.
TEST(AudioLoop, PlaybackNeverRunsPastTheDecodedPart) {
    const audio::pcm seven = numbered_pcm(7, 1);
    const struct {
        std::size_t ready, start, size, next;
        std::vector<int> heard; // -1: silence
    } cases[] = {
        {0, 0, 4, 0, {-1, -1, -1, -1}},
        {3, 0, 5, 3, {0, 1, 2, -1, -1}},
        {3, 3, 2, 3, {-1, -1}},
        {3, 1, 2, 3, {1, 2}},
        {6, 4, 4, 6, {4, 5, -1, -1}},
        {7, 4, 5, 2, {4, 5, 6, 0, 1}}, // all there: the loop joins as ever
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("ready " + std::to_string(c.ready) + ", from " + std::to_string(c.start));
        std::vector<std::int16_t> out(c.size, 77);
        EXPECT_EQ(audio::fill_looping(seven, c.start, out, c.ready), c.next);
        // Frame k of a numbered piece holds 100 k + 1; silence is 0.
        std::vector<int> heard;
        for (std::int16_t v : out)
            heard.push_back(v == 0 ? -1 : (v - 1) / 100);
        EXPECT_EQ(heard, c.heard);
    }
}

// The music handed over for playing at once: its first seconds are there, the
// rest follows in the background, and in the end it is the whole piece, the
// same as a decode that is waited for.
TEST(AudioDecode, PlayableMusicStartsWithItsFirstSecondsAndEndsWhole) {
    audio::pending_decode pending(music_bytes());
    const std::shared_ptr<const audio::pcm> music = pending.playable();
    ASSERT_NE(music, nullptr);
    const audio::pcm& whole = reference_music();
    EXPECT_EQ(music->channels, whole.channels);
    EXPECT_EQ(music->rate, whole.rate);
    EXPECT_EQ(music->frames(), whole.frames());
    const std::size_t first = music->ready();
    EXPECT_GE(first, 2u * 44100u);
    const auto ch = static_cast<std::size_t>(whole.channels);
    EXPECT_TRUE(std::equal(whole.samples.begin(),
                           whole.samples.begin() + static_cast<std::ptrdiff_t>(first * ch),
                           music->samples.begin()));
    music->wait();
    EXPECT_EQ(music->ready(), whole.frames());
    EXPECT_FALSE(first_difference(music->samples, whole.samples));
    EXPECT_EQ(pending.get(), music);
}

// Music already playing whose stream turns out shorter than it says is cut
// where its samples end, and loops there; unreadable bytes give no music.
TEST(AudioDecode, PlayableMusicFoundShortIsCutWhereItEnds) {
    const std::vector<unsigned char> claims_more = with_stated_length_moved(music_bytes(), 5000);
    const audio::pcm& whole = reference_music();
    testing::internal::CaptureStderr();
    audio::pending_decode pending(claims_more);
    const std::shared_ptr<const audio::pcm> music = pending.playable();
    ASSERT_NE(music, nullptr);
    music->wait();
    const std::string said = testing::internal::GetCapturedStderr();
    // Trusting the stated end, the decoder hands out the last block whole: a
    // little more than the true length, but short of the claim.
    EXPECT_GE(music->frames(), whole.frames());
    EXPECT_LT(music->frames(), whole.frames() + 5000);
    EXPECT_EQ(music->ready(), music->frames());
    ASSERT_GE(music->samples.size(), whole.samples.size());
    EXPECT_TRUE(std::equal(whole.samples.begin(), whole.samples.end(), music->samples.begin()));
    EXPECT_EQ(pending.get(), nullptr); // not the whole piece it claims to be
    EXPECT_NE(said.find("the music is damaged after"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    const std::vector<unsigned char> garbage(5000, 0x5a);
    audio::pending_decode bad(garbage);
    EXPECT_EQ(bad.playable(), nullptr);
}

TEST(AudioLoop, NothingToPlayFillsSilence) {
    std::vector<std::int16_t> out(8, 77);
    EXPECT_EQ(audio::fill_looping(audio::pcm{}, 5, out), 0u);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::int16_t s) { return s == 0; }));
}

// ---- Playback ------------------------------------------------------------------------------

class AudioPlayback : public ::testing::Test {
  protected:
    void TearDown() override { audio::stop(); }

    // Waits, within a generous bound, for the device to have taken `frames` frames.
    static bool wait_for_frames(std::uint64_t frames) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (audio::frames_played() < frames) {
            if (std::chrono::steady_clock::now() > give_up) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

TEST_F(AudioPlayback, PlaysOnTheDummyDeviceAndKeepsLooping) {
    scoped_env driver("SDL_AUDIODRIVER", "dummy", /*overwrite=*/false);
    const bool audio_was_up = SDL_WasInit(SDL_INIT_AUDIO) != 0;
    EXPECT_EQ(audio::frames_played(), 0u);

    // A piece much shorter than one device buffer: the callback wraps several times per call.
    auto music = std::make_shared<const audio::pcm>(numbered_pcm(300));
    ASSERT_TRUE(audio::play_looping(music));
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_TRUE(wait_for_frames(10 * 300)) << "only " << audio::frames_played() << " frames";

    audio::stop();
    EXPECT_EQ(audio::frames_played(), 0u);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO) != 0, audio_was_up) << "audio left as it was found";
    audio::stop(); // nothing plays: harmless

    // It starts again after a stop, with a count of its own.
    ASSERT_TRUE(audio::play_looping(music));
    EXPECT_TRUE(wait_for_frames(1));
}

TEST_F(AudioPlayback, NoMusicPlaysNothing) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(audio::play_looping(nullptr));
    EXPECT_FALSE(audio::play_looping(std::make_shared<const audio::pcm>()));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(audio::frames_played(), 0u);
}

TEST_F(AudioPlayback, MissingAudioDriverMeansSilenceAndOneLine) {
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0)
        GTEST_SKIP() << "SDL audio was started by an earlier test in this process";
    scoped_env driver("SDL_AUDIODRIVER", "no_such_audio_driver");

    testing::internal::CaptureStderr();
    const bool playing = audio::play_looping(std::make_shared<const audio::pcm>(numbered_pcm(64)));
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(playing);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind("voltrane: no audio device", 0), 0u) << err;
    EXPECT_EQ(audio::frames_played(), 0u);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the failed start must not leave audio up";
}

} // namespace
