/*
 * Serves files held in the executable as views of their own bytes, without copying them.
 * register_embedded() fills the store from the embedded table, and open() and names() read only
 * the store, so they find nothing before that call. let_go() checks against the table itself.
 */
#include "platform/assets.h"

#include <cstdint>
#include <string>
#include <vector>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

struct embedded_file {
    const char* name;
    const unsigned char* begin;
    const unsigned char* end;
};

#include "embedded_assets_table.inc"

struct registered {
    std::string name;
    std::span<const unsigned char> bytes;
};
std::vector<registered>& store() {
    static std::vector<registered> files;
    return files;
}

constexpr std::string_view prefix = "incbin::";

} // namespace

namespace asset_store {

void register_embedded() {
    // Repeat calls stop here, so no file is listed twice.
    if (!store().empty()) return;
    for (const auto& f : embedded_files)
        store().push_back({f.name, {f.begin, static_cast<std::size_t>(f.end - f.begin)}});
}

std::span<const unsigned char> open(std::string_view name) {
    // "incbin::arrow.png" is looked up as "arrow.png"; the bare name gives an empty span.
    if (!name.starts_with(prefix)) return {};
    name.remove_prefix(prefix.size());
    for (const auto& f : store())
        if (f.name == name) return f.bytes;
    return {};
}

void let_go(std::span<const unsigned char> bytes) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // Only the executable's own file-backed bytes: given back, heap or stack
    // memory would read as zeros afterwards.
    const unsigned char* begin = bytes.data();
    const unsigned char* end = begin + bytes.size();
    bool embedded = false;
    // The range must lie wholly within one file.
    for (const auto& f : embedded_files)
        embedded = embedded || (begin >= f.begin && end <= f.end);
    if (!embedded) return;
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // Whole pages inside the bytes only: the rest of a page at either end
    // belongs to something else.
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) / page * page;
    const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(end) / page * page;
    // With 4096-byte pages, addresses 5000 to 13000 round inwards to 8192 and 12288, one page; a
    // range covering no whole page leaves nothing to give back.
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
#else
    (void)bytes;
#endif
}

std::vector<std::string> names() {
    std::vector<std::string> all;
    for (const auto& f : store())
        all.push_back(f.name);
    return all;
}

} // namespace asset_store
