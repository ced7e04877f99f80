#!/usr/bin/env bash
# Sets up a fresh Debian machine and builds Brakkel.
#   ./setup.sh play   install what is missing, build, start the game
#   ./setup.sh test   install what is missing, build both configurations, run every test
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev libopenjp2-7-dev libgif-dev
  libogg-dev libvorbis-dev libfreetype-dev libfontconfig-dev libcurl4-openssl-dev libcairo2-dev
  fonts-liberation fonts-comic-neue fonts-dejavu-core
  libcpp-httplib-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  desktop-file-utils
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

jobs=${BRAKKEL_JOBS:-$(nproc)}  # BRAKKEL_JOBS caps the parallel build on a shared machine

build() { # build DIR CMAKE_ARGS...
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

case "${1:-}" in
  play)
    install_missing
    build build/release -DCMAKE_BUILD_TYPE=Release
    shift
    exec build/release/app/brakkel "$@"
    ;;
  test)
    install_missing
    build build/release -DCMAKE_BUILD_TYPE=Release
    build build/asan -DCMAKE_BUILD_TYPE=Debug -DBRAKKEL_SANITIZE=ON
    ctest --test-dir build/release --output-on-failure -j "$jobs"
    ctest --test-dir build/asan --output-on-failure -j "$jobs"
    ;;
  *)
    echo "usage: $0 play|test" >&2
    exit 2
    ;;
esac
