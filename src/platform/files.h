#pragma once
// Reading and replacing small files, by a name relative to the working directory.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace files {

enum class read_status {
    ok,      // `out` holds the file's first bytes
    missing, // there is no file by that name (a dangling link counts as none)
    failed,  // it is there but cannot be read; `error` says why
};

// Reads the first `max_bytes` bytes of the file (all of a shorter one), so an
// oversized file costs no more than the part that is wanted. Only a regular
// file is read, through a symbolic link too: a directory, a FIFO or a device is
// refused without ever waiting on it. `out` is empty unless the result is ok.
read_status read_start(const std::string& name, std::size_t max_bytes,
                       std::vector<std::uint8_t>& out, std::string& error);

// Replaces the file's contents so that a crash, a power cut or a full disk
// leaves either the old contents or the new ones, never a mix: the bytes go to
// a temporary file of a unique name in the same directory, are flushed to disk
// and renamed over the file, and then the directory itself is flushed.
//
// A symbolic link stays a link: the file it finally leads to is the one
// replaced (and created, if the link dangles). A file that exists keeps its
// permission bits and its group, or where this user cannot give a new file
// that group, is written in place; a write-protected one is left alone. Where the directory
// refuses the temporary file but the file itself is writable, it is overwritten
// in place, the only way left to save anything there.
//
// A limit on the size of files (ulimit -f) fails the write like a full disk
// does, instead of ending the process with SIGXFSZ.
//
// False when the bytes could not be written; `error` then says why in a few
// words, and no temporary file is left behind. The file holds its old contents,
// unless an in-place write failed part of the way.
bool write_all(const std::string& name, std::span<const std::uint8_t> bytes, std::string& error);

// Holds the file for one read-change-write against every other holder, in
// this process or another: the constructor waits until the hold is ours, or
// until `patience` has passed (gave_up() then says so), since a holder that
// never lets go must not freeze the game; write_all's replacement is atomic
// without the hold, it only lets another copy's save win. The hold is on the
// file itself (through links, and created empty when missing, which `created`
// then says), and since write_all replaces a file by a new one, the
// constructor takes the file that is there once it holds it, never one that
// was replaced while it waited. Best effort: where the file can be neither
// opened nor created, or not held at all, nothing is held, and the save that
// follows reports why it failed.
class exclusive_hold {
  public:
    explicit exclusive_hold(const std::string& name,
                            std::chrono::milliseconds patience = std::chrono::seconds(3));
    ~exclusive_hold();
    exclusive_hold(const exclusive_hold&) = delete;
    exclusive_hold& operator=(const exclusive_hold&) = delete;

    bool created() const { return created_; }
    bool gave_up() const { return gave_up_; }

    // Removes the file this hold created, as long as it is still that empty
    // file: a save that failed leaves no empty file behind.
    void remove_if_still_empty(const std::string& name);

  private:
    int fd_ = -1;
    bool created_ = false;
    bool gave_up_ = false;
};

// write_all's temporary files left by a save that died or was abandoned
// (".scores.dat.<pid>-<n>.tmp" beside the file the name leads to) are
// removed, while holding the file against every save, and only once they have
// not been touched for some minutes: a process id says nothing about a save
// from another PID namespace or another machine sharing the folder. One whose
// process is visibly alive is left alone whatever its age. Nothing is done
// when the file is missing or another holder has it.
void remove_orphaned_temporaries(const std::string& name);

enum class new_file_status {
    ok,     // the file is there, whole
    taken,  // a file of that name is there already and was left alone
    failed, // `error` says why
};

// Writes a file that must not exist yet, whole or not at all: the bytes go to
// a temporary file in the same directory and take the name only once they are
// all on disk, and only if nothing has taken it meanwhile. A game killed in the
// middle leaves no half-written file under the name.
new_file_status write_new(const std::string& name, std::span<const std::uint8_t> bytes,
                          std::string& error);

// The highest NN among the files of `folder` named `stem` + "_NN" + `suffix`
// (two digits), 0 when there is none. Files numbered within one second carry
// on from there, so that their names keep sorting in the order they were made
// even after older ones have been removed.
int highest_number(const std::string& folder, const std::string& stem, const std::string& suffix);

// From now on, a write past a limit on the size of files (ulimit -f) fails
// like one on a full disk instead of ending the process with SIGXFSZ, unless
// the program chose a handler of its own. For files written all through a run.
void file_size_limit_fails_writes();

// Makes the folder and any missing parents (mode 0777 less the umask). True
// when it is there afterwards; otherwise `error` says why.
bool make_folder(const std::string& path, std::string& error);

// A fresh empty folder in the system's temporary folder, made the working
// directory for as long as the object lives, then left and removed with all
// that is in it: a game played there saves its score table there and nowhere
// else.
class scratch_folder {
  public:
    scratch_folder() = default;
    ~scratch_folder();
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;

    // Makes the folder, named `prefix` and six random characters, and enters
    // it. False when that cannot be done; `error` then says why, and nothing
    // is left behind.
    bool enter(const std::string& prefix, std::string& error);
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path old_, path_;
};

// A platform whose files live only in memory keeps some of them in a store of
// its own as well (the browser keeps the score file in its storage): `fetch`
// is called before a file is read or held, to put the store's latest copy in
// place, and `stored` after write_all has replaced a file, to keep the new
// contents. When the store refuses them, `stored` says why in `error` and
// returns false, and write_all fails with that reason: the next fetch would
// put the old contents back. Either may be null; by default nothing is kept
// elsewhere.
struct mirror {
    void (*fetch)(const std::string& name) = nullptr;
    bool (*stored)(const std::string& name, std::string& error) = nullptr;
};
void set_mirror(const mirror& m);

} // namespace files
