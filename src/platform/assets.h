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

// Lets the memory under these bytes go for now, where they are part of an
// embedded file: the pages come back from the executable, unchanged, when
// they are next read. Bytes read once and not soon again (the music, as it
// is decoded) need not be held. Does nothing for any other bytes, nor where
// the system cannot give pages back.
void let_go(std::span<const unsigned char> bytes);

// The names of the registered assets ("arrow.png"), in the order registered.
std::vector<std::string> names();

} // namespace asset_store
