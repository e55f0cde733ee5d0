#pragma once
// The asset store: files embedded in the executable at build time, opened by
// "incbin::" followed by the file's name.
#include <cstddef>
#include <span>
#include <string_view>

namespace asset_store {

// Makes the embedded files known to the store under their own names.
void register_embedded();

// The bytes of an asset opened by its full name ("incbin::arrow.png").
// Empty when no such asset is registered.
std::span<const unsigned char> open(std::string_view name);

} // namespace asset_store
