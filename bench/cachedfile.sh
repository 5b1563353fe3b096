# Sourced by the bench scripts: the tools they need, and one file in the page
# cache, either the FILE given or SIZE_MIB random bytes in a folder removed on exit.

require_tools() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
    done
}

# Sets `file` from FILE | SIZE_MIB (default 1024).
cached_file() {
    local target=${1:-1024}
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    if [[ -f $target ]]; then
        file=$target
    else
        file=$work/message.bin
        head -c "$((target * 1024 * 1024))" /dev/urandom >"$file"
    fi
    cat "$file" >/dev/null # into the page cache
}
