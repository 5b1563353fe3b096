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

# Prints the processor the bench runs on: its model, family and model
# numbers, the cores this process may use, and the features the engine's
# per-ISA code and the kernel's copy depend on.
print_processor() {
    local model family number flags features=()
    model=$(grep -m1 -E '^(model name|Hardware|cpu model|CPU part)' /proc/cpuinfo | cut -d: -f2-)
    family=$(grep -m1 '^cpu family' /proc/cpuinfo | cut -d: -f2 | tr -d ' ')
    number=$(grep -m1 '^model[[:space:]]*:' /proc/cpuinfo | cut -d: -f2 | tr -d ' ')
    flags=" $(grep -m1 -E '^(flags|Features)' /proc/cpuinfo | cut -d: -f2-) "
    for feature in ssse3 sse4_1 avx avx2 avx512f avx512vl avx512bw sha_ni vaes erms fsrm \
        asimd sha2 sha512 sha3; do
        [[ $flags == *" $feature "* ]] && features+=("$feature")
    done
    echo "processor:${model:- unknown}${family:+ (family $family model $number)}," \
        "$(nproc) cores usable; features: ${features[*]:-none of note}"
}
