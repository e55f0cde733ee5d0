#include "platform/music_decode.h"

#include "platform/assets.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace audio {

namespace {

// ---- One decoder ------------------------------------------------------------------------------

// The music lives in the executable, so the decoder reads it through callbacks over the
// embedded bytes instead of a file.
// What a decoder has read straight through lately, from `kept` on, is let go
// (asset_store::let_go) in steps of `let_go_step`, all but the last
// `let_go_margin` bytes: the music's 2.6 MB of Ogg need not stay in memory
// beside the 28 MB they decode to. A seek starts the count again.
constexpr std::size_t let_go_step = 256 * 1024, let_go_margin = 64 * 1024;

struct memory_source {
    std::span<const unsigned char> bytes;
    std::size_t pos = 0;
    std::size_t kept = 0;
};

std::size_t read_source(void* ptr, std::size_t size, std::size_t nmemb, void* datasource) {
    auto* src = static_cast<memory_source*>(datasource);
    if (size == 0 || nmemb == 0) return 0;
    const std::size_t items = std::min(nmemb, (src->bytes.size() - src->pos) / size);
    if (items > 0) std::memcpy(ptr, src->bytes.data() + src->pos, items * size);
    src->pos += items * size;
    if (src->pos >= src->kept + let_go_step + let_go_margin) {
        const std::size_t upto = src->pos - let_go_margin;
        asset_store::let_go(src->bytes.subspan(src->kept, upto - src->kept));
        src->kept = upto;
    }
    return items;
}

int seek_source(void* datasource, ogg_int64_t offset, int whence) {
    auto* src = static_cast<memory_source*>(datasource);
    ogg_int64_t base = 0;
    switch (whence) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = static_cast<ogg_int64_t>(src->pos);
        break;
    case SEEK_END:
        base = static_cast<ogg_int64_t>(src->bytes.size());
        break;
    default:
        return -1;
    }
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > static_cast<ogg_int64_t>(src->bytes.size())) return -1;
    src->pos = static_cast<std::size_t>(target);
    src->kept = src->pos;
    return 0;
}

long tell_source(void* datasource) {
    return static_cast<long>(static_cast<memory_source*>(datasource)->pos);
}

const ov_callbacks memory_callbacks = {read_source, seek_source, nullptr, tell_source};

// One libvorbisfile decoder over the bytes, cleared when it goes out of scope. It stays put
// in memory because the decoder keeps a pointer to its source.
class decoder {
  public:
    explicit decoder(std::span<const unsigned char> bytes) : src_{bytes} {
        open_ = ov_open_callbacks(&src_, &vf_, nullptr, 0, memory_callbacks) == 0;
    }
    ~decoder() {
        if (open_) ov_clear(&vf_);
    }
    decoder(const decoder&) = delete;
    decoder& operator=(const decoder&) = delete;

    bool open() const { return open_; }
    OggVorbis_File* vf() { return &vf_; }

  private:
    memory_source src_;
    OggVorbis_File vf_{};
    bool open_ = false;
};

// Ogg's page checksum: CRC-32, polynomial 0x04c11db7, most significant bit first, no
// reflection, starting from 0, computed with the page's own checksum field read as zeros.
constexpr std::array<std::uint32_t, 256> ogg_crc_table = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t r = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
        table[i] = r;
    }
    return table;
}();

std::uint32_t ogg_crc(std::uint32_t crc, const unsigned char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        crc = (crc << 8) ^ ogg_crc_table[((crc >> 24) ^ p[i]) & 0xff];
    return crc;
}

// True when the bytes are an unbroken run of intact Ogg pages whose last page closes the
// stream. The decoder on its own skips damaged pages and plays a copy cut short as a shorter
// piece; either way the music would come out wrong, so such bytes count as unreadable.
bool whole_ogg_pages(std::span<const unsigned char> bytes) {
    constexpr std::size_t header = 27; // up to and including the segment count
    std::size_t at = 0;
    bool end_of_stream = false;
    while (at < bytes.size()) {
        const unsigned char* page = bytes.data() + at;
        const std::size_t left = bytes.size() - at;
        if (left < header || std::memcmp(page, "OggS", 4) != 0) return false;
        const std::size_t segments = page[26];
        if (left < header + segments) return false;
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i)
            body += page[header + i];
        const std::size_t size = header + segments + body;
        if (left < size) return false;

        const unsigned char zeros[4] = {0, 0, 0, 0};
        std::uint32_t crc = ogg_crc(0, page, 22);
        crc = ogg_crc(crc, zeros, 4);
        crc = ogg_crc(crc, page + 26, size - 26);
        const std::uint32_t stored = std::uint32_t{page[22]} | std::uint32_t{page[23]} << 8 |
                                     std::uint32_t{page[24]} << 16 | std::uint32_t{page[25]} << 24;
        if (crc != stored) return false;

        end_of_stream = (page[5] & 0x04) != 0;
        at += size;
    }
    return end_of_stream;
}

struct layout {
    int channels = 0;
    int rate = 0;
    std::size_t frames = 0;
};

// What the whole stream holds. A chained stream is accepted only when every link has the
// same channels and rate, since the result is one plain run of samples.
std::optional<layout> describe(OggVorbis_File* vf) {
    const vorbis_info* first = ov_info(vf, 0);
    if (first == nullptr || first->channels < 1 || first->rate < 1 || first->rate > INT_MAX)
        return std::nullopt;
    for (long link = 1; link < ov_streams(vf); ++link) {
        const vorbis_info* vi = ov_info(vf, static_cast<int>(link));
        if (vi == nullptr || vi->channels != first->channels || vi->rate != first->rate)
            return std::nullopt;
    }
    const ogg_int64_t total = ov_pcm_total(vf, -1);
    if (total <= 0) return std::nullopt; // unreadable length, or nothing to play
    return layout{first->channels, static_cast<int>(first->rate), static_cast<std::size_t>(total)};
}

// Signed 16-bit in the machine's own order, so that the samples are right as int16_t.
constexpr int host_big_endian = std::endian::native == std::endian::big ? 1 : 0;

// Decodes up to `max_frames` frames into `out`. Returns how many it got (fewer only at the
// end of the stream), or nothing when the data is damaged.
std::optional<std::size_t> read_frames(OggVorbis_File* vf, int channels, std::int16_t* out,
                                       std::size_t max_frames) {
    const std::size_t frame_bytes = static_cast<std::size_t>(channels) * sizeof(std::int16_t);
    // ov_read hands out at most one packet per call, so a cap on the request costs nothing.
    const std::size_t cap = (std::size_t{1} << 20) / frame_bytes * frame_bytes;
    std::size_t got = 0;
    while (got < max_frames) {
        const std::size_t want = std::min((max_frames - got) * frame_bytes, cap);
        int link = 0;
        const long n = ov_read(vf, reinterpret_cast<char*>(out + got * channels),
                               static_cast<int>(want), host_big_endian, 2, 1, &link);
        if (n == 0) break;
        // OV_HOLE, OV_EBADLINK, OV_EINVAL: a gap or damage in the data. The music is ours and
        // should be whole; a damaged copy is treated as unreadable rather than played with
        // a skip in it.
        if (n < 0 || static_cast<std::size_t>(n) % frame_bytes != 0) return std::nullopt;
        got += static_cast<std::size_t>(n) / frame_bytes;
    }
    return got;
}

// The second half of a split decode: a decoder of its own, seeked to `from`, where
// `read(decoder, frames)` decodes the frames that remain into place.
template <class Read>
bool decode_tail_with(std::span<const unsigned char> bytes, const layout& expected,
                      std::size_t from, Read&& read) {
    decoder dec(bytes);
    if (!dec.open()) return false;
    const auto lay = describe(dec.vf());
    if (!lay || lay->channels != expected.channels || lay->frames != expected.frames) return false;
    if (from > 0 && ov_pcm_seek(dec.vf(), static_cast<ogg_int64_t>(from)) != 0) return false;
    if (ov_pcm_tell(dec.vf()) != static_cast<ogg_int64_t>(from)) return false;
    if (!read(dec, expected.frames - from)) return false;
    // The stream must end where its length says, or the halves would not join up to what a
    // single decoder produces.
    std::vector<std::int16_t> probe(static_cast<std::size_t>(lay->channels));
    const auto extra = read_frames(dec.vf(), lay->channels, probe.data(), 1);
    return extra && *extra == 0;
}

} // namespace

bool decode_ogg(std::span<const unsigned char> bytes, pcm& out) {
    out = pcm{};
    if (!whole_ogg_pages(bytes)) return false;
    try {
        decoder dec(bytes);
        if (!dec.open()) return false;
        const auto lay = describe(dec.vf());
        if (!lay) return false;

        pcm result;
        result.channels = lay->channels;
        result.rate = lay->rate;
        // The stated length saves the vector from regrowing through 28 MB; a stream that
        // lies about it still decodes, just with more copying.
        try {
            result.samples.reserve(lay->frames * static_cast<std::size_t>(lay->channels));
        } catch (const std::exception&) {
        }
        std::vector<std::int16_t> chunk(4096 * static_cast<std::size_t>(lay->channels));
        for (;;) {
            const auto got = read_frames(dec.vf(), lay->channels, chunk.data(), 4096);
            if (!got) return false;
            if (*got == 0) break;
            result.samples.insert(
                result.samples.end(), chunk.begin(),
                chunk.begin() +
                    static_cast<std::ptrdiff_t>(*got * static_cast<std::size_t>(lay->channels)));
        }
        // A stream that does not deliver the length it states has lost data on the way.
        if (result.frames() != lay->frames) return false;
        out = std::move(result);
        return true;
    } catch (const std::exception&) { // out of memory on absurd stream lengths
        out = pcm{};
        return false;
    }
}

void* allocate_buffer(std::size_t bytes) {
    constexpr std::size_t huge = 2u << 20;
    if (bytes < huge) return ::operator new(bytes);
    // Not rounded up to whole huge pages: the last, part-filled one would be
    // resident whole (up to 2 MB more for nothing); the tail takes small pages.
    void* p = nullptr;
    if (::posix_memalign(&p, huge, bytes) != 0) throw std::bad_alloc();
    ::madvise(p, bytes, MADV_HUGEPAGE); // only a hint: without it the pages are smaller
    return p;
}

void free_buffer(void* p, std::size_t bytes) noexcept {
    if (bytes < (2u << 20))
        ::operator delete(p);
    else
        std::free(p);
}

// ---- Decoding in the background ---------------------------------------------------------

struct decode_state {
    std::mutex m;
    std::condition_variable changed;
    bool published = false;           // channels, rate and length known, samples sized
    bool finished = false;            // both decoders have stopped, done or not
    bool failed = false;              // unreadable, or damaged part of the way
    std::size_t half = 0;             // where the second decoder starts
    std::atomic<std::size_t> head{0}; // frames decoded from the start
    std::atomic<std::size_t> tail{0}; // frames decoded from `half`
    std::atomic<std::size_t> length{0};
    std::atomic<bool> stop{false};
    bool report_damage = true;
    std::thread first; // decodes from the start, and owns `second`
    std::thread second;

    std::size_t ready() const {
        const std::size_t h = head.load(std::memory_order_acquire);
        const std::size_t whole = length.load(std::memory_order_acquire);
        if (h < half) return std::min(h, whole);
        return std::min(whole, half + tail.load(std::memory_order_acquire));
    }
    // Wakes whoever waits, without a wake-up slipping between their look and their wait.
    void tell() {
        { std::lock_guard lock(m); }
        changed.notify_all();
    }
    ~decode_state() {
        stop.store(true);
        if (first.joinable()) first.join(); // which has joined `second`
    }
};

namespace {

// The first seconds are wanted at once; the rest of the piece only long after.
constexpr double urgent_seconds = 2.0;
constexpr std::size_t chunk_frames = 4096;

// The rest of the decode yields to the game and the display server.
void lower_priority() {
#if defined(SYS_gettid)
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
#endif // no threads, no priorities (the browser decodes a slice at a time instead)
}

// Decodes frames [from, from + count) into place, counting them off in `done`,
// which counts from `counted_from`. Returns false on damage or when told to stop.
bool decode_into(decoder& dec, pcm& music, std::size_t from, std::size_t count,
                 std::atomic<std::size_t>& done, std::size_t counted_from, decode_state& st,
                 std::size_t urgent) {
    const auto ch = static_cast<std::size_t>(music.channels);
    std::size_t got = 0;
    while (got < count) {
        if (st.stop.load(std::memory_order_relaxed)) return false;
        const std::size_t want = std::min(chunk_frames, count - got);
        const auto n =
            read_frames(dec.vf(), music.channels, music.samples.data() + (from + got) * ch, want);
        if (!n) return false;
        got += *n;
        const std::size_t now = from - counted_from + got;
        const bool was_urgent = done.load(std::memory_order_relaxed) < urgent;
        done.store(now, std::memory_order_release);
        if (was_urgent && now >= urgent) st.tell();
        if (*n != want) return false; // the stream ends before its stated length
    }
    return true;
}

void run_second(std::span<const unsigned char> bytes, pcm* music, decode_state* st, layout lay) {
    lower_priority();
    bool ok = false;
    try {
        ok = decode_tail_with(bytes, lay, st->half, [&](decoder& dec, std::size_t remaining) {
            return decode_into(dec, *music, st->half, remaining, st->tail, st->half, *st, 0);
        });
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        std::lock_guard lock(st->m);
        st->failed = true;
    }
}

void run_first(std::span<const unsigned char> bytes, pcm* music, decode_state* st) {
    auto give_up = [st] {
        {
            std::lock_guard lock(st->m);
            st->failed = true;
            st->finished = true;
        }
        st->changed.notify_all();
    };
    std::optional<layout> lay;
    std::optional<decoder> dec;
    try {
        if (!whole_ogg_pages(bytes)) return give_up();
        // Read through once to check it: let go until the decoders read it.
        asset_store::let_go(bytes);
        dec.emplace(bytes);
        if (!dec->open()) return give_up();
        lay = describe(dec->vf());
        if (!lay) return give_up();
        music->channels = lay->channels;
        music->rate = lay->rate;
        music->samples.resize(lay->frames * static_cast<std::size_t>(lay->channels));
    } catch (const std::exception&) { // out of memory on an absurd stated length
        return give_up();
    }
    const std::size_t half = lay->frames / 2;
    {
        std::lock_guard lock(st->m);
        st->half = half;
        st->length.store(lay->frames, std::memory_order_release);
        st->published = true;
    }
    st->changed.notify_all();

    const auto urgent =
        std::min(half, static_cast<std::size_t>(urgent_seconds * static_cast<double>(lay->rate)));
    bool ok = decode_into(*dec, *music, 0, urgent, st->head, 0, *st, urgent);
    if (ok) {
        try {
            st->second = std::thread(run_second, bytes, music, st, *lay);
        } catch (const std::system_error&) {
            // No thread to spare: this one does the second half after the first.
        }
        lower_priority();
        ok = decode_into(*dec, *music, urgent, half - urgent, st->head, 0, *st, urgent);
    }
    if (st->second.joinable())
        st->second.join();
    else if (ok)
        run_second(bytes, music, st, *lay);
    // Decoded: what the decoders last read goes too.
    asset_store::let_go(bytes);

    std::size_t damaged_at = 0;
    bool reported = false;
    {
        std::lock_guard lock(st->m);
        if (!ok) st->failed = true;
        if (st->failed && !st->stop.load()) {
            // Whatever decoded from the start up to the damage still plays, looped.
            damaged_at = st->ready();
            st->length.store(damaged_at, std::memory_order_release);
            reported = st->report_damage;
        }
    }
    // Said before the decode counts as finished, so that whoever waits for
    // the whole piece finds the message already out.
    if (reported)
        std::fprintf(stderr,
                     "voltrane: the music is damaged after %zu s; looping what could be decoded\n",
                     damaged_at / static_cast<std::size_t>(lay->rate));
    {
        std::lock_guard lock(st->m);
        st->finished = true;
    }
    st->changed.notify_all();
}

} // namespace

std::size_t pcm::frames() const {
    if (decoding) return decoding->length.load(std::memory_order_acquire);
    return channels ? samples.size() / static_cast<std::size_t>(channels) : 0;
}

std::size_t pcm::ready() const {
    return decoding ? decoding->ready() : frames();
}

void pcm::wait() const {
    if (!decoding) return;
    std::unique_lock lock(decoding->m);
    decoding->changed.wait(lock, [this] { return decoding->finished; });
}

pending_decode::pending_decode(std::span<const unsigned char> bytes, bool report_damage)
    : music_(std::make_shared<pcm>()) {
    music_->decoding = std::make_shared<decode_state>();
    decode_state* st = music_->decoding.get();
    st->report_damage = report_damage;
    try {
        st->first = std::thread(run_first, bytes, music_.get(), st);
    } catch (const std::system_error&) {
        run_first(bytes, music_.get(),
                  st); // no thread to spare: decode now, the result is the same
    }
}

pending_decode::~pending_decode() = default; // the music waits for its decoders as it goes

std::shared_ptr<const pcm> pending_decode::get() {
    music_->wait();
    std::lock_guard lock(music_->decoding->m);
    return music_->decoding->failed ? nullptr : music_;
}

std::shared_ptr<const pcm> pending_decode::playable() {
    decode_state& st = *music_->decoding;
    std::unique_lock lock(st.m);
    st.changed.wait(lock, [&] {
        if (st.finished) return true;
        if (!st.published) return false;
        const auto urgent = std::min(
            st.half, static_cast<std::size_t>(urgent_seconds * static_cast<double>(music_->rate)));
        return st.head.load(std::memory_order_acquire) >= urgent;
    });
    if (!st.published || (st.finished && st.length.load() == 0)) return nullptr;
    return music_;
}

bool decode_ogg_split(std::span<const unsigned char> bytes, pcm& out) {
    out = pcm{};
    try {
        pending_decode pending(bytes, false);
        if (!pending.get()) return false;
        // Both decoders have finished writing: the samples can be taken.
        pcm& music = *pending.music_;
        out.channels = music.channels;
        out.rate = music.rate;
        out.samples = std::move(music.samples);
        return true;
    } catch (const std::exception&) { // out of memory on absurd stream lengths
        out = pcm{};
        return false;
    }
}

// ---- Decoding a slice at a time ---------------------------------------------------------

struct sliced_decode::parts {
    std::shared_ptr<pcm> music;
    std::optional<decoder> dec;
    bool done = false;
};

sliced_decode::sliced_decode(std::span<const unsigned char> bytes) : p_(std::make_unique<parts>()) {
    p_->done = true;
    if (!whole_ogg_pages(bytes)) return;
    try {
        p_->dec.emplace(bytes);
        if (!p_->dec->open()) return;
        const auto lay = describe(p_->dec->vf());
        if (!lay) return;
        auto music = std::make_shared<pcm>();
        music->channels = lay->channels;
        music->rate = lay->rate;
        music->samples.resize(lay->frames * static_cast<std::size_t>(lay->channels));
        music->decoding = std::make_shared<decode_state>();
        decode_state& st = *music->decoding;
        // One decoder from the start to the end: the second half is never begun.
        st.half = lay->frames;
        st.length.store(lay->frames, std::memory_order_release);
        st.published = true;
        p_->music = std::move(music);
        p_->done = false;
    } catch (const std::exception&) { // out of memory on an absurd stated length
        p_->music.reset();
    }
}

sliced_decode::~sliced_decode() = default;

std::shared_ptr<const pcm> sliced_decode::music() const {
    return p_->music;
}

bool sliced_decode::step(std::size_t frames) {
    if (p_->done) return false;
    pcm& music = *p_->music;
    decode_state& st = *music.decoding;
    const std::size_t head = st.head.load(std::memory_order_relaxed);
    const std::size_t count = std::min(frames, st.half - head);
    if (!decode_into(*p_->dec, music, head, count, st.head, 0, st, 0)) {
        // Whatever decoded from the start up to the damage still plays, looped.
        st.failed = true;
        st.length.store(st.head.load(), std::memory_order_release);
        p_->done = true;
    } else if (st.head.load(std::memory_order_relaxed) >= st.half) {
        p_->done = true;
    }
    if (p_->done) {
        st.finished = true;
        p_->dec.reset();
    }
    return !p_->done;
}

} // namespace audio
