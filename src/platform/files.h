#pragma once
// Whole-file reads and writes relative to the working directory.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace files {

// Reads the whole file. False when it does not exist or cannot be read.
bool read_all(const std::string& name, std::vector<std::uint8_t>& out);

// Replaces the file's contents. The new contents are written to a temporary file
// beside it and renamed over it, so a crash or a full disk never leaves a
// half-written file behind. False when that fails; the old file is then intact.
bool write_all(const std::string& name, std::span<const std::uint8_t> bytes);

} // namespace files
