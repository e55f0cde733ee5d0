#pragma once
// Music: decoded whole from Ogg Vorbis into 16-bit PCM at start-up, then played
// on an audio device that loops it sample-exactly for the rest of the run.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace audio {

// Memory for a large sample buffer, in huge pages where the system offers them:
// the first touch of each fresh page is slow, and 28 MB are thousands of pages.
void* allocate_buffer(std::size_t bytes);
void free_buffer(void* p, std::size_t bytes) noexcept;

// Leaves new elements uninitialised: the decoder writes every sample anyway, and
// zero-filling 28 MB first costs more start-up time than a thread's share of the
// decode.
template <class T> struct uninitialised_allocator : std::allocator<T> {
    template <class U> struct rebind { using other = uninitialised_allocator<U>; };
    uninitialised_allocator() = default;
    template <class U> uninitialised_allocator(const uninitialised_allocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(allocate_buffer(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { free_buffer(p, n * sizeof(T)); }
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

struct decode_state;

// Interleaved signed 16-bit samples: a whole piece, or one still being decoded
// in the background (see pending_decode), whose samples fill up from the start.
struct pcm {
    std::vector<std::int16_t, uninitialised_allocator<std::int16_t>> samples;
    int channels = 0;
    int rate = 0;
    // Set while the piece is being decoded; empty for a whole piece. Declared
    // last so that it goes first: it waits for the decoding threads, which
    // write into `samples`.
    std::shared_ptr<decode_state> decoding;

    // How long the piece is, in frames.
    std::size_t frames() const;
    // Frames from the start that can be played now: all of them once decoded.
    std::size_t ready() const;
    // Waits until the whole piece is decoded (at once for a whole piece).
    void wait() const;
};

// Decodes the whole stream with one decoder. Returns false (and leaves `out`
// empty) when the bytes are not a readable Ogg Vorbis stream.
bool decode_ogg(std::span<const unsigned char> bytes, pcm& out);

// The same result, byte for byte, from two decoders on two threads: the second
// seeks to the middle of the stream and decodes the second half.
bool decode_ogg_split(std::span<const unsigned char> bytes, pcm& out);

// A decode started on background threads so that it overlaps other start-up
// work, as decode_ogg_split does it: one thread from the start, one from the
// middle. The first seconds are decoded first and at once; the rest runs at a
// lower priority, so that it does not hold up the first frames.
class pending_decode {
  public:
    explicit pending_decode(std::span<const unsigned char> bytes);
    ~pending_decode();
    pending_decode(const pending_decode&) = delete;
    pending_decode& operator=(const pending_decode&) = delete;
    // Waits for the whole decode and hands over its result: null when the
    // bytes are not a readable stream, or turn out damaged part of the way.
    std::shared_ptr<const pcm> get();
    // Waits only for the first two seconds and hands over the music as it is
    // decoded, to be played at once: playback never runs past the decoded
    // part, and the loop joins end to start once all of it is there. Null
    // when the bytes are not a readable stream. Should the stream turn out
    // damaged further on, the music is cut short where the damage begins, with
    // one line on stderr, and loops over what could be decoded.
    std::shared_ptr<const pcm> playable();

  private:
    std::shared_ptr<pcm> music_;
};

// Starts playing `music` on an audio device of its own, looping without end, at
// full volume, centred. When no audio device can be opened the game goes on
// silently: one line on stderr, and false.
bool play_looping(std::shared_ptr<const pcm> music);

// The heart of the device callback: copies frames of `music` into `out` (interleaved, whole
// frames) starting at frame `pos` and wrapping to frame 0 at the end, so the loop joins
// sample-exactly. Returns the frame the next copy starts at. Of music still being decoded
// only the decoded part is played: where the copy reaches the end of it, the rest of `out`
// is silence and the next copy starts there again.
std::size_t fill_looping(const pcm& music, std::size_t pos, std::span<std::int16_t> out);
// The same with the decoded part's end given: the first `ready` frames.
std::size_t fill_looping(const pcm& music, std::size_t pos, std::span<std::int16_t> out,
                         std::size_t ready);

// Silences the music or lets it be heard again. The music goes on running while
// muted, so it comes back where it would have been; a mute asked for before the
// music starts holds from its first sample.
void set_muted(bool muted);
bool muted();

// Closes the audio device (at exit). Safe to call when nothing plays.
void stop();

// Frames handed to the device so far, counted over every loop (for tests and
// diagnostics). 0 when nothing plays.
std::uint64_t frames_played();

} // namespace audio
