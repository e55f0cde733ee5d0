#pragma once
// The asset store: files embedded in the executable at build time, opened by
// "incbin::" followed by the file's name.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace asset_store {

// Makes the embedded files known to the store under their own names.
void register_embedded();

// The bytes of an asset opened by its full name ("incbin::arrow.png").
// Empty when no such asset is registered.
std::span<const unsigned char> open(std::string_view name);

// The names of the registered assets ("arrow.png"), in the order registered.
std::vector<std::string> names();

} // namespace asset_store
