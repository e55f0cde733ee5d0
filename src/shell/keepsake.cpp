#include "shell/keepsake.h"

#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace keepsake {
namespace {

namespace fs = std::filesystem;

constexpr const char* prefix = "game_";
constexpr const char* suffix = ".vrec";

// Only what the game itself named is ever removed: the name of its pattern
// exactly, with digits wherever the pattern has them. A player who renamed a
// recording to keep it ("game_2026-12-01_boss-fight!.vrec") keeps it.
bool ours(const std::string& name) {
    const std::string pattern = numbered_name::name(prefix, {0, 0, 0, 0, 0, 0}, 0, suffix);
    if (name.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const bool digit = name[i] >= '0' && name[i] <= '9';
        if (pattern[i] == '0' ? !digit : name[i] != pattern[i]) return false;
    }
    return true;
}

// Removes a kept recording unless a running copy of the game holds it (it is
// still being written: open_new). False when it was left.
bool remove_unless_held(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    bool removed = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) removed = ::unlink(path.c_str()) == 0;
    ::close(fd); // and the hold with it
    return removed;
}

} // namespace

std::string file_name(const numbered_name::moment& t, int n) {
    return numbered_name::name(prefix, t, n, suffix);
}

void make_room(const std::string& folder, int keep, std::uintmax_t bytes) {
    struct kept {
        std::string name;
        fs::file_time_type written;
        std::uintmax_t size;
    };
    std::vector<kept> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code entry_ec;
        if (!ours(name) || !it->is_regular_file(entry_ec)) continue;
        const fs::file_time_type written = it->last_write_time(entry_ec);
        if (entry_ec) continue;
        const std::uintmax_t size = it->file_size(entry_ec);
        found.push_back({name, written, entry_ec ? 0 : size});
    }
    // Newest first, by when they were last written: the names follow the
    // local clock, which may have been wrong or set back since.
    std::sort(found.begin(), found.end(), [](const kept& a, const kept& b) {
        return a.written != b.written ? a.written > b.written : a.name > b.name;
    });
    // The newest are kept whatever their size; older ones while they fit.
    const std::size_t always = keep > 1 ? static_cast<std::size_t>(keep - 1) : 0;
    std::uintmax_t older = 0;
    for (std::size_t i = always; i < found.size(); ++i)
        older += found[i].size;
    for (std::size_t i = found.size(); i > always && older > bytes; --i) {
        // One a running copy still writes stays, and is not this one's to
        // count: it is that copy's newest.
        remove_unless_held(fs::path(folder) / found[i - 1].name);
        older -= found[i - 1].size;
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
            // Held for as long as the file is open, so that no other copy of
            // the game removes it while this one is writing it. Best effort:
            // where files cannot be held, the game is recorded all the same.
            if (fd >= 0) {
                (void)::flock(fd, LOCK_EX | LOCK_NB);
                file = ::fdopen(fd, "w");
            }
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
