# shellcheck shell=sh
# An apt of its own for the packaging tests, which source this file.
#   apt_sandbox DIR   makes DIR/apt.conf, for APT_CONFIG: empty package lists,
#                     cache, sources.list and sources.list.d, all in DIR; the
#                     rest of apt's setup (dpkg's status included) is the
#                     machine's. Callers add to DIR/apt.conf and DIR/sources.list.
apt_sandbox() {
    mkdir -p "$1/lists/partial" "$1/cache/archives/partial" "$1/sources.list.d"
    : > "$1/sources.list"
    cat > "$1/apt.conf" << EOF_CONF
Dir::State::Lists "$1/lists/";
Dir::Cache "$1/cache/";
Dir::Etc::SourceList "$1/sources.list";
Dir::Etc::SourceParts "$1/sources.list.d/";
EOF_CONF
}
