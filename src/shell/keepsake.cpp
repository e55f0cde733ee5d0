#include "shell/keepsake.h"

#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace keepsake {
namespace {

namespace fs = std::filesystem;

// Only what the game itself named is ever removed.
bool ours(const std::string& name) {
    return name.size() == std::string("game_0000-00-00_00-00-00_00.vrec").size() &&
           name.starts_with("game_") && name.ends_with(".vrec");
}

// Two runs started in one second get the numbers 01, 02, ...
constexpr int most_in_one_second = 99;

} // namespace

std::string file_name(int year, int month, int day, int hour, int minute, int second, int n) {
    char name[64];
    std::snprintf(name, sizeof name, "game_%04d-%02d-%02d_%02d-%02d-%02d_%02d.vrec", year, month,
                  day, hour, minute, second, n);
    return name;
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
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    ::localtime_r(&now, &t);
    const std::string name =
        file_name(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 1);
    const std::string stem = name.substr(0, name.size() - std::string("_01.vrec").size());
    for (int n = files::highest_number(folder, stem, ".vrec") + 1; n <= most_in_one_second; ++n) {
        path =
            folder + "/" +
            file_name(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, n);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            error = path + ": " + std::strerror(errno);
            return nullptr;
        }
        if (std::FILE* f = ::fdopen(fd, "w")) return f;
        error = path + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(path.c_str());
        return nullptr;
    }
    error = "too many games started in one second";
    return nullptr;
}

} // namespace keepsake
