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

// Interleaved signed 16-bit samples.
struct pcm {
    std::vector<std::int16_t, uninitialised_allocator<std::int16_t>> samples;
    int channels = 0;
    int rate = 0;
    std::size_t frames() const { return channels ? samples.size() / channels : 0; }
};

// Decodes the whole stream with one decoder. Returns false (and leaves `out`
// empty) when the bytes are not a readable Ogg Vorbis stream.
bool decode_ogg(std::span<const unsigned char> bytes, pcm& out);

// The same result, byte for byte, from two decoders on two threads: the second
// seeks to the middle of the stream and decodes the second half.
bool decode_ogg_split(std::span<const unsigned char> bytes, pcm& out);

// A decode started on background threads so that it overlaps other start-up work.
class pending_decode {
  public:
    explicit pending_decode(std::span<const unsigned char> bytes);
    ~pending_decode(); // joins
    pending_decode(const pending_decode&) = delete;
    pending_decode& operator=(const pending_decode&) = delete;
    // Waits for the decode and hands over its result (null when it failed).
    std::shared_ptr<const pcm> get();

  private:
    struct impl;
    std::unique_ptr<impl> p_;
};

// Starts playing `music` on an audio device of its own, looping without end, at
// full volume, centred. When no audio device can be opened the game goes on
// silently: one line on stderr, and false.
bool play_looping(std::shared_ptr<const pcm> music);

// The heart of the device callback: copies frames of `music` into `out` (interleaved, whole
// frames) starting at frame `pos` and wrapping to frame 0 at the end, so the loop joins
// sample-exactly. Returns the frame the next copy starts at.
std::size_t fill_looping(const pcm& music, std::size_t pos, std::span<std::int16_t> out);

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
