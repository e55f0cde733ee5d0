/*
 * Works out the player's folders as path strings, without creating them or checking that they
 * exist. Each lookup tries the explicit settings first, the environment or the user-dirs file, and
 * then falls back on a default below home(). An empty string means that a source gave no answer,
 * and it is tested before anything is appended, so that an unknown home never turns into a path
 * such as "/Pictures". Nothing is cached: each call reads its sources afresh.
 */
#include "platform/places.h"

#include "platform/files.h"

#include <cstdint>
#include <cstdlib>
#include <pwd.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace places {
namespace {

// Base directories from the environment count only when they are absolute:
// a relative one would depend on where the game happened to be started.
std::string absolute_env(const char* name) {
    const char* v = std::getenv(name);
    // A variable set to the empty string fails the second test and counts as unset.
    if (!v || v[0] != '/') return {};
    return v;
}

std::string without_trailing_slashes(std::string path) {
    // The size test keeps the root folder: "/home/a//" becomes "/home/a", but "/" stays "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string config_folder() {
    std::string dir = absolute_env("XDG_CONFIG_HOME");
    if (!dir.empty()) return without_trailing_slashes(dir);
    const std::string h = home();
    return h.empty() ? std::string() : h + "/.config";
}

} // namespace

std::string home() {
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') return without_trailing_slashes(h);
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return without_trailing_slashes(pw->pw_dir);
    return {};
}

std::string state_folder() {
    std::string base = absolute_env("XDG_STATE_HOME");
    if (base.empty()) {
        const std::string h = home();
        if (h.empty()) return {};
        base = h + "/.local/state";
    }
    return without_trailing_slashes(base) + "/voltrane";
}

std::string pictures_from_user_dirs(const std::string& text, const std::string& home_dir) {
    std::string found;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A last line without a newline is still read: find gives npos, the line takes all that is
        // left, and the empty `rest` ends the loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        constexpr std::string_view key = "XDG_PICTURES_DIR=\"";
        if (!line.starts_with(key)) continue;
        line.remove_prefix(key.size());
        const std::size_t close = line.find('"');
        if (close == std::string_view::npos) continue;
        const std::string_view value = line.substr(0, close);
        // The file's own rule: "$HOME/..." or an absolute path, nothing else is
        // expanded. A value with a backslash escape is beyond what the desktop
        // tools write; it is passed over rather than guessed at.
        if (value.find('\\') != std::string_view::npos) continue;
        if (value.starts_with("$HOME")) {
            const std::string_view after = value.substr(5);
            // Only a whole "$HOME" counts: with home "/home/a", "$HOME/Pictures" gives
            // "/home/a/Pictures", while "$HOMES/x" is passed over. An unusable line leaves an
            // earlier `found` in place.
            if (home_dir.empty() || !(after.empty() || after.front() == '/')) continue;
            found = without_trailing_slashes(home_dir + std::string(after));
        } else if (value.starts_with("/")) {
            found = without_trailing_slashes(std::string(value));
        }
    }
    return found;
}

std::string pictures_folder() {
    const std::string h = home();
    if (const std::string config = config_folder(); !config.empty()) {
        std::vector<std::uint8_t> bytes;
        std::string error;
        // Any status but ok, like a file that names no usable folder, falls through to the
        // environment and then the default; `error` is not reported.
        if (files::read_start(config + "/user-dirs.dirs", 64 * 1024, bytes, error) ==
            files::read_status::ok) {
            const std::string from_file =
                pictures_from_user_dirs(std::string(bytes.begin(), bytes.end()), h);
            if (!from_file.empty()) return from_file;
        }
    }
    if (std::string env = absolute_env("XDG_PICTURES_DIR"); !env.empty())
        return without_trailing_slashes(env);
    return h.empty() ? std::string() : h + "/Pictures";
}

} // namespace places
