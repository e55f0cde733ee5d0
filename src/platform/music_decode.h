#pragma once
// Music decoding: the whole Ogg Vorbis piece into 16-bit PCM at start-up, in
// the background while the game starts.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace audio {

// Memory for a large sample buffer, in huge pages where the system offers them:
// the first touch of each fresh page is slow, and 28 MB are thousands of pages.
// Huge pages have the music wholly decoded sooner after start, for a little
// more peak memory (`voltrane_bench startup` measures both).
void* allocate_buffer(std::size_t bytes);
void free_buffer(void* p, std::size_t bytes) noexcept;

// Leaves new elements uninitialised: the decoder writes every sample anyway,
// and zero-filling 28 MB first holds up the first seconds of music, which the
// first frame waits for.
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

// Decodes the whole stream with one decoder, the plain way: what the tests and
// the benchmark hold the game's decode against. Returns false (and leaves `out`
// empty) when the bytes are not a readable Ogg Vorbis stream.
bool decode_ogg(std::span<const unsigned char> bytes, pcm& out);

// A decode started on background threads so that it overlaps other start-up
// work: one decoder from the start, a second from the middle of the stream,
// which together give the same result, byte for byte, as decode_ogg. The first
// seconds are decoded first and at once; the rest runs at a lower priority, so
// that it does not hold up the first frames.
class pending_decode {
  public:
    explicit pending_decode(std::span<const unsigned char> bytes) : pending_decode(bytes, true) {}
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
    // `report_damage`: whether damage found after the music was handed over
    // is said on stderr.
    pending_decode(std::span<const unsigned char> bytes, bool report_damage);
    friend bool decode_ogg_split(std::span<const unsigned char> bytes, pcm& out);

    std::shared_ptr<pcm> music_;
};

// The same decode, done a slice at a time by whoever calls step(): for a platform with no
// thread to spare (the browser). The music is handed over at once and plays what has been
// decoded so far, the loop joining end to start once all of it is there; the samples are
// those decode_ogg gives, byte for byte.
class sliced_decode {
  public:
    explicit sliced_decode(std::span<const unsigned char> bytes);
    ~sliced_decode();
    sliced_decode(const sliced_decode&) = delete;
    sliced_decode& operator=(const sliced_decode&) = delete;
    // The music as far as it is decoded; null when the bytes are not a readable stream.
    std::shared_ptr<const pcm> music() const;
    // Decodes up to `frames` more frames. False once there is nothing left to do: the
    // whole piece is there, or the stream turned out damaged (the music is then cut short
    // where the damage begins, and loops over what could be decoded).
    bool step(std::size_t frames);

  private:
    struct parts;
    std::unique_ptr<parts> p_;
};

// The game's background decode, waited for: the whole piece in `out`, or false
// (and `out` left empty) as for decode_ogg. Quiet about damage: the caller has
// the answer.
bool decode_ogg_split(std::span<const unsigned char> bytes, pcm& out);

} // namespace audio
