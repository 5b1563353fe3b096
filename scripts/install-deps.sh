#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the window need.
# Non-interactive and idempotent: packages already present are left alone.
set -euo pipefail

packages=(
    cmake ninja-build g++ clang libclang-rt-dev pkg-config
    libgtest-dev libgmock-dev googletest libssl-dev
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev shared-mime-info
    xvfb xauth fonts-dejavu-core fonts-wine desktop-file-utils
)
# Signatures are checked by gpgv; the program's keyring of release keys is
# built from Debian's keyring packages with gpg, which also makes the tests' keys.
packages+=(gpgv gnupg debian-keyring archlinux-keyring)
# vornsum's tests compare it with the coreutils tools, b2sum, b3sum, RHash
# and OpenSSL, and run its bash completion.
packages+=(coreutils b3sum rhash openssl bash-completion)
# The engine and vornsum cross-built for arm64, s390x and i386 and run under
# qemu-user. (i386 by its cross compiler: Debian's g++-multilib, for -m32,
# cannot be installed beside the other cross compilers.)
packages+=(g++-aarch64-linux-gnu g++-s390x-linux-gnu g++-i686-linux-gnu qemu-user)
if [[ "${1:-}" == "--package" ]]; then
    packages+=(dpkg-dev fakeroot file lintian appstream)
fi
if [[ "${1:-}" == "--bench" ]]; then
    packages+=(libbenchmark-dev libcrypto++-dev libmhash-dev librhash-dev
               libbotan-2-dev nettle-dev libgcrypt20-dev rhash libsodium-dev libb2-dev
               hyperfine)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
        missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
