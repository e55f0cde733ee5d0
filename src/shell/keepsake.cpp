#include "shell/keepsake.h"

#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace keepsake {
namespace {

namespace fs = std::filesystem;

constexpr const char* prefix = "game_";
constexpr const char* suffix = ".vrec";

// Only what the game itself named is ever removed.
bool ours(const std::string& name) {
    return name.size() == numbered_name::name(prefix, {}, 0, suffix).size() &&
           name.starts_with(prefix) && name.ends_with(suffix);
}

} // namespace

std::string file_name(const numbered_name::moment& t, int n) {
    return numbered_name::name(prefix, t, n, suffix);
}

void make_room(const std::string& folder, int keep, std::uintmax_t bytes) {
    struct kept {
        std::string name;
        std::uintmax_t size;
    };
    std::vector<kept> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code size_ec;
        if (!ours(name) || !it->is_regular_file(size_ec)) continue;
        const std::uintmax_t size = it->file_size(size_ec);
        found.push_back({name, size_ec ? 0 : size});
    }
    std::sort(found.begin(), found.end(),
              [](const kept& a, const kept& b) { return a.name < b.name; });
    std::uintmax_t total = 0;
    for (const kept& k : found)
        total += k.size;
    std::size_t oldest = 0;
    while (oldest < found.size() &&
           (static_cast<int>(found.size() - oldest) > keep - 1 || total > bytes)) {
        fs::remove(fs::path(folder) / found[oldest].name, ec);
        total -= found[oldest].size;
        ++oldest;
    }
}

std::FILE* open_new(const std::string& folder, std::string& path, std::string& error) {
    if (folder.empty()) {
        error = "no home folder to keep it in";
        return nullptr;
    }
    if (!files::make_folder(folder, error)) return nullptr;
    make_room(folder);
    std::FILE* file = nullptr;
    const auto made = numbered_name::make_new(
        folder, prefix, numbered_name::now(), suffix,
        [&](const std::string& p) {
            const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0 && errno == EEXIST) return files::new_file_status::taken;
            if (fd >= 0) file = ::fdopen(fd, "w");
            if (file) return files::new_file_status::ok;
            error = p + ": " + std::strerror(errno);
            if (fd >= 0) {
                ::close(fd);
                ::unlink(p.c_str());
            }
            return files::new_file_status::failed;
        },
        path);
    if (made == files::new_file_status::taken) error = "too many games started in one second";
    return file;
}

} // namespace keepsake
