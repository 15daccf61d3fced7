#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing,
# so that a second run asks apt for nothing.
set -euo pipefail

packages=(
    # native build, tests and benchmarks
    g++ cmake ninja-build googletest libbenchmark-dev rapidjson-dev zlib1g-dev
    # fuzzers: clang 16 is the oldest clang whose C++23 mode accepts libstdc++ 12's <expected>
    clang-16 libclang-rt-16-dev
    # Windows build
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
    # running and driving it under Wine
    wine wine64 xvfb xauth x11-utils xdotool imagemagick xclip
    fonts-noto-cjk fonts-ipafont-gothic fonts-wine python3-fonttools
    # foreign readers of the icon files we write (identify above, and Pillow)
    python3-pil
    # foreign readers and writers of the backup archives
    unzip zip p7zip-full
)

missing=()
for p in "${packages[@]}"; do
    if [[ $(dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null) != ii* ]]; then
        missing+=("$p")
    fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
    echo "install: nothing missing"
    exit 0
fi

echo "install: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --install-recommends "${missing[@]}"
