#!/bin/sh
# Installs the build into a temporary folder (as DESTDIR) under a prefix, checks that the files
# sit where a Linux desktop looks for them, and starts the installed game headless from there:
# with its data folder named, in the XDG data folder, and in its default under the home folder.
#   program_install.sh BUILD_DIR [CMAKE]
set -eu
build=$1
cmake=${2:-cmake}
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
prefix=/opt/brakkel-test
root=$stage$prefix
fail() { echo "program_install: $*" >&2; exit 1; }

DESTDIR=$stage "$cmake" --install "$build" --prefix "$prefix" >/dev/null

for program in brakkel brakkel-server; do
  [ -x "$root/bin/$program" ] || fail "bin/$program is not installed"
done

# hicolor icons: a PNG of each size, its width and height as the folder says.
for size in 16 24 32 48 64 128 256; do
  icon=$root/share/icons/hicolor/${size}x${size}/apps/brakkel.png
  [ -f "$icon" ] || fail "no icon of ${size}x${size}"
  [ "$(od -An -tx1 -N8 "$icon" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "icon $size is not a PNG"
  dims=$(od -An -tu1 -j16 -N8 "$icon" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }')
  [ "$dims" = "${size}x${size}" ] || fail "icon $size measures $dims"
done

entry=$root/share/applications/brakkel.desktop
[ -f "$entry" ] || fail "no desktop entry"
for line in "Name=Brakkel" "Categories=Game;LogicGame;" "Exec=$prefix/bin/brakkel" "Icon=brakkel" "Type=Application"; do
  grep -qxF "$line" "$entry" || fail "the desktop entry lacks the line $line"
done
grep -q '^Comment=.' "$entry" || fail "the desktop entry has no comment"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "the desktop entry is not valid"
fi

# The installed game runs from where it was installed and keeps its files in the data folder
# it decides: BRAKKEL_DATA_DIR, else $XDG_DATA_HOME/brakkel, else ~/.local/share/brakkel.
run() { # run EXPECTED_FOLDER ENV...
  expected=$1
  shift
  (cd "$stage" && env -u BRAKKEL_DATA_DIR -u XDG_DATA_HOME BRAKKEL_HEADLESS=1 SDL_AUDIODRIVER=dummy "$@" \
     "$root/bin/brakkel" --frames 30) || fail "the installed game ended with $? ($*)"
  [ -s "$expected/Brakkel.dat" ] || fail "no picture file in $expected ($*)"
}
run "$stage/named" BRAKKEL_DATA_DIR="$stage/named" HOME="$stage/home1"
run "$stage/xdg/brakkel" XDG_DATA_HOME="$stage/xdg" HOME="$stage/home2"
run "$stage/home3/.local/share/brakkel" HOME="$stage/home3"
[ ! -e "$stage/home1/.local" ] && [ ! -e "$stage/home2/.local" ] || fail "a named data folder still wrote to the home folder"
[ "$(ls "$root/bin" | tr '\n' ' ')" = "brakkel brakkel-server " ] || fail "the game wrote files beside itself"
