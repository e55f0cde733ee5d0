#include "platform/assets.h"

#include <string>
#include <vector>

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
    if (!store().empty()) return;
    for (const auto& f : embedded_files)
        store().push_back({f.name, {f.begin, static_cast<std::size_t>(f.end - f.begin)}});
}

std::span<const unsigned char> open(std::string_view name) {
    if (!name.starts_with(prefix)) return {};
    name.remove_prefix(prefix.size());
    for (const auto& f : store())
        if (f.name == name) return f.bytes;
    return {};
}

std::vector<std::string> names() {
    std::vector<std::string> all;
    for (const auto& f : store())
        all.push_back(f.name);
    return all;
}

} // namespace asset_store
