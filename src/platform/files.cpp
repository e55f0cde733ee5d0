#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {
namespace {

std::string reason(const std::string& what, int err) {
    return what + ": " + std::strerror(err);
}

std::string directory_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string join(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

// Follows a chain of symbolic links to the name of the file it finally leads
// to, which need not exist yet. Replacing that name keeps every link intact,
// where renaming over the link itself would turn it into a plain file.
bool resolve_links(std::string path, std::string& out, std::string& error) {
    // The same bound the kernel puts on a chain of links.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            // A name that cannot be looked at is handed on as it stands: opening
            // it says why it cannot be written.
            out = path;
            return true;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) {
            error = reason(path, n < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        target.resize(static_cast<std::size_t>(n));
        path = target[0] == '/' ? target : join(directory_of(path), target);
    }
    error = reason(path, ELOOP);
    return false;
}

bool write_fully(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A new file beside `path` that no other writer can be using: O_EXCL makes the
// name ours, and a name that is taken is simply passed over. The kernel gives it
// the mode of any new file (0666 less the umask).
// The start of every temporary file's name beside `path`; the process id, a
// serial number and ".tmp" follow.
std::string temporary_prefix(const std::string& path) {
    std::string prefix = ".";
    prefix += base_of(path);
    prefix += '.';
    return prefix;
}

int create_temporary(const std::string& path, std::string& tmp) {
    static unsigned serial = 0;
    const std::string stem = join(directory_of(path), temporary_prefix(path));
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = stem + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".tmp";
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Only where the directory takes no new file: a crash in the middle of this
// could leave a mix of old and new bytes, which is still better than never
// saving at all. The new bytes go first and the file is cut to their length
// afterwards, so a failed write at least leaves a file of the old length.
bool write_in_place(const std::string& path, std::span<const std::uint8_t> bytes,
                    std::string& error) {
    // Non-blocking: a FIFO swapped in meanwhile must not hang the game.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = reason("cannot write " + path + " in place", errno);
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = path + " is not a regular file";
        return false;
    }
    if (!write_fully(fd, bytes) || ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 ||
        ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        error = reason("cannot write " + path + " in place", err);
        return false;
    }
    if (::close(fd) != 0) {
        error = reason("cannot write " + path + " in place", errno);
        return false;
    }
    return true;
}

// Makes a rename inside the directory survive a power cut. Best effort: some
// file systems cannot flush a directory, and the new contents are in place
// whatever this says.
void sync_directory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A limit on the size of files (ulimit -f) makes the kernel send SIGXFSZ to a
// write that would pass it, and that signal ends the process unless it is
// ignored. While a file is replaced it is ignored, so such a write fails with
// EFBIG like one on a full disk: the save fails, the game goes on. Only the
// default action is set aside; a handler the program chose is left in place.
class file_size_signal_ignored {
  public:
    file_size_signal_ignored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        if (::sigaction(SIGXFSZ, nullptr, &old_) == 0 && old_.sa_handler == SIG_DFL)
            set_ = ::sigaction(SIGXFSZ, &ignore, nullptr) == 0;
    }
    ~file_size_signal_ignored() {
        if (set_) ::sigaction(SIGXFSZ, &old_, nullptr);
    }
    file_size_signal_ignored(const file_size_signal_ignored&) = delete;
    file_size_signal_ignored& operator=(const file_size_signal_ignored&) = delete;

  private:
    struct sigaction old_ {};
    bool set_ = false;
};

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The process id in a temporary file's name ("<pid>-<n>.tmp" after the
// prefix), or 0 where the name is not one of ours.
pid_t pid_in_temporary_name(const std::string& name, const std::string& prefix) {
    static const std::string suffix = ".tmp";
    if (name.size() <= prefix.size() + suffix.size() ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    const std::string middle =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const auto dash = middle.find('-');
    const auto digits = [](const std::string& t) {
        return !t.empty() && t.size() <= 10 &&
               std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (dash == std::string::npos || !digits(middle.substr(0, dash)) ||
        !digits(middle.substr(dash + 1)))
        return 0;
    const long long pid = std::stoll(middle.substr(0, dash));
    return pid > 0 && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

} // namespace

namespace {

mirror kept_elsewhere;

void fetch(const std::string& name) {
    if (kept_elsewhere.fetch) kept_elsewhere.fetch(name);
}

} // namespace

exclusive_hold::exclusive_hold(const std::string& name, std::chrono::milliseconds patience) {
    fetch(name);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // Each turn either holds the file that is there now or sees that it was
    // replaced (or removed) while this one waited, and tries again on the new
    // one. Bounded, so that a directory churning without end cannot hang a
    // game over; the save then goes on without the hold.
    for (int attempt = 0; attempt < 100; ++attempt) {
        bool made = false;
        int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(name.c_str(), O_RDONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
            made = fd >= 0;
        }
        if (fd < 0) return;
        // Asked for again and again rather than waited for in the kernel: a
        // holder that never lets go (a copy stopped in the middle of its save,
        // a program that syncs the folder) must not freeze the game for good.
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool busy = errno == EWOULDBLOCK || errno == EINTR;
            if (!busy || std::chrono::steady_clock::now() >= deadline) {
                gave_up_ = busy; // otherwise the file cannot be held at all
                ::close(fd);
                return;
            }
            ::usleep(5000);
        }
        struct stat mine, now;
        if (::fstat(fd, &mine) == 0 && ::stat(name.c_str(), &now) == 0 && same_file(mine, now)) {
            fd_ = fd;
            created_ = made && mine.st_size == 0;
            return;
        }
        ::close(fd);
    }
}

exclusive_hold::~exclusive_hold() {
    if (fd_ >= 0) ::close(fd_); // closing lets the next holder in
}

void exclusive_hold::remove_if_still_empty(const std::string& name) {
    if (fd_ < 0 || !created_) return;
    std::string path, error;
    struct stat mine, now;
    if (!resolve_links(name, path, error) || ::fstat(fd_, &mine) != 0 ||
        ::lstat(path.c_str(), &now) != 0 || !same_file(mine, now) || now.st_size != 0)
        return;
    ::unlink(path.c_str());
}

void remove_orphaned_temporaries(const std::string& name) {
    std::string path, error;
    if (!resolve_links(name, path, error)) return;
    // Every save writes its temporary while holding the file, so holding it
    // here keeps away the saves that play by the rules. Not waited for: when
    // another copy holds the file, the clean-up is left to a later start-up.
    // Without a file to hold there is nothing to clean up against either.
    const int held = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (held < 0) return;
    struct stat mine, now;
    if (::flock(held, LOCK_EX | LOCK_NB) != 0 || ::fstat(held, &mine) != 0 ||
        !S_ISREG(mine.st_mode) || ::stat(path.c_str(), &now) != 0 || !same_file(mine, now)) {
        ::close(held);
        return;
    }
    const std::string prefix = temporary_prefix(path);
    DIR* dir = ::opendir(directory_of(path).c_str());
    if (!dir) {
        ::close(held);
        return;
    }
    // A copy that gave up waiting for the file saves without holding it, and
    // a copy in another PID namespace or on another machine sharing the
    // folder has a process id this one cannot see. A save takes a moment, so
    // a temporary untouched for this long is one that no save is writing.
    constexpr std::time_t abandoned_after = 10 * 60;
    const std::time_t now_s = std::time(nullptr);
    const pid_t self = ::getpid();
    while (const dirent* e = ::readdir(dir)) {
        const pid_t pid = pid_in_temporary_name(e->d_name, prefix);
        // A process that exists, whoever it belongs to (EPERM), may be saving.
        if (pid == 0 || pid == self || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && st.st_mtime < now_s - abandoned_after)
            ::unlinkat(::dirfd(dir), e->d_name, 0);
    }
    ::closedir(dir);
    ::close(held);
}

read_status read_start(const std::string& name, std::size_t max_bytes,
                       std::vector<std::uint8_t>& out, std::string& error) {
    out.clear();
    fetch(name);
    // Non-blocking, so that opening a FIFO returns at once instead of waiting
    // for a writer; it is refused below like any other file that is not regular.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return read_status::missing;
        error = reason(name, errno);
        return read_status::failed;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error = reason(name, errno);
        ::close(fd);
        return read_status::failed;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        error = S_ISDIR(st.st_mode) ? reason(name, EISDIR) : name + ": not a regular file";
        return read_status::failed;
    }
    std::uint8_t buf[4096];
    while (out.size() < max_bytes) {
        const std::size_t want = std::min(sizeof buf, max_bytes - out.size());
        const ssize_t n = ::read(fd, buf, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = reason(name, errno);
            ::close(fd);
            out.clear();
            return read_status::failed;
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    return read_status::ok;
}

namespace {

bool replace_contents(const std::string& name, std::span<const std::uint8_t> bytes,
                      std::string& error) {
    const file_size_signal_ignored no_signal;
    std::string path;
    if (!resolve_links(name, path, error)) return false;

    struct stat old;
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        error = S_ISDIR(old.st_mode) ? reason(path, EISDIR) : path + ": not a regular file";
        return false;
    }
    // A file made read-only on purpose stays as it is, as it would for any
    // program that opens it for writing.
    if (exists && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        error = reason(path, errno);
        return false;
    }

    std::string tmp;
    const int fd = create_temporary(path, tmp);
    if (fd < 0) {
        const int err = errno;
        if (exists && (err == EACCES || err == EPERM)) return write_in_place(path, bytes, error);
        error = reason("cannot create a file in " + directory_of(path), err);
        return false;
    }
    // The replacement keeps the old file's group: in a folder that a group of
    // players shares, a file left in one player's own group would shut the
    // others out. Where this player cannot give it that group, the file itself
    // (writable, or the check above would have stopped) is written in place,
    // so that it stays as it was. The group goes first, as changing it may
    // clear the set-group-ID bit.
    struct stat mine;
    if (exists &&
        (::fstat(fd, &mine) != 0 ||
         (mine.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0))) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return write_in_place(path, bytes, error);
    }
    // The replacement keeps the permissions the old file had. Should that fail,
    // the new file still has the mode of any new file, which is no reason to
    // lose the save.
    if (exists) ::fchmod(fd, old.st_mode & 07777);
    if (!write_fully(fd, bytes) || ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        error = reason("cannot write a new " + path, err);
        return false;
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        error = reason("cannot write a new " + path, err);
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        error = reason("cannot replace " + path, err);
        return false;
    }
    sync_directory(directory_of(path));
    return true;
}

} // namespace

void set_mirror(const mirror& m) {
    kept_elsewhere = m;
}

bool write_all(const std::string& name, std::span<const std::uint8_t> bytes, std::string& error) {
    if (!replace_contents(name, bytes, error)) return false;
    return !kept_elsewhere.stored || kept_elsewhere.stored(name, error);
}

namespace {

// Linux's rename that never replaces, where the C library offers it; elsewhere
// (the browser's) the hard link below does the same work.
int rename_no_replace(const char* from, const char* to) {
#if defined(RENAME_NOREPLACE)
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#else
    (void)from;
    (void)to;
    errno = ENOSYS;
    return -1;
#endif
}

} // namespace

new_file_status write_new(const std::string& name, std::span<const std::uint8_t> bytes,
                          std::string& error) {
    const file_size_signal_ignored no_signal;
    std::string tmp;
    const int fd = create_temporary(name, tmp);
    if (fd < 0) {
        error = reason("cannot create a file in " + directory_of(name), errno);
        return new_file_status::failed;
    }
    if (!write_fully(fd, bytes) || ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        error = reason("cannot write " + name, err);
        return new_file_status::failed;
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        error = reason("cannot write " + name, err);
        return new_file_status::failed;
    }
    // Takes the name only if it is free. A file system without the
    // no-replace rename gets a hard link instead, which also never replaces.
    int err = 0;
    if (rename_no_replace(tmp.c_str(), name.c_str()) != 0) {
        err = errno;
        if (err == EINVAL || err == ENOSYS)
            err = ::link(tmp.c_str(), name.c_str()) == 0 ? 0 : errno;
        ::unlink(tmp.c_str()); // after a link, the name's second entry; after a failure, the bytes
    }
    if (err == EEXIST) return new_file_status::taken;
    if (err != 0) {
        error = reason("cannot write " + name, err);
        return new_file_status::failed;
    }
    sync_directory(directory_of(name));
    return new_file_status::ok;
}

void file_size_limit_fails_writes() {
    struct sigaction old {};
    if (::sigaction(SIGXFSZ, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

int highest_number(const std::string& folder, const std::string& stem, const std::string& suffix) {
    int highest = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != stem.size() + 3 + suffix.size() || !name.starts_with(stem + "_") ||
            !name.ends_with(suffix))
            continue;
        const char hi = name[stem.size() + 1], lo = name[stem.size() + 2];
        if (hi < '0' || hi > '9' || lo < '0' || lo > '9') continue;
        highest = std::max(highest, (hi - '0') * 10 + (lo - '0'));
    }
    return highest;
}

bool make_folder(const std::string& path, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (!ec && std::filesystem::is_directory(path, ec)) return true;
    error = path + ": " + (ec ? ec.message() : std::string("not a folder"));
    return false;
}

bool scratch_folder::enter(const std::string& prefix, std::string& error) {
    std::error_code ec;
    old_ = std::filesystem::current_path(ec);
    if (ec) {
        error = "cannot tell the current folder: " + ec.message();
        return false;
    }
    std::string name = (std::filesystem::temp_directory_path(ec) / (prefix + "XXXXXX")).string();
    if (ec || !::mkdtemp(name.data())) {
        error = reason("cannot make a folder " + name, ec ? ec.value() : errno);
        return false;
    }
    path_ = name;
    std::filesystem::current_path(path_, ec);
    if (ec) {
        error = "cannot enter " + path_.string() + ": " + ec.message();
        std::filesystem::remove_all(path_, ec);
        path_.clear();
        return false;
    }
    return true;
}

scratch_folder::~scratch_folder() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(path_, ec);
}

} // namespace files
