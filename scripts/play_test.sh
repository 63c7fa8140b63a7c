#!/usr/bin/env bash
# scripts/play in the checkouts players have, on a small stand-in checkout:
# the real script beside a CMake project whose "game" only says where it was
# started from, and a setup that installs nothing.
#
# - a fresh checkout builds the game and plays it;
# - a checkout moved, or copied, since its build builds afresh and plays;
# - a checkout this account cannot write (another account's install), and
#   one whose build folder another account made (a build through sudo),
#   play the game as built, saying how to build it again;
# - such a checkout without a built game says what to do and fails, without
#   a word from CMake.
# The cases of another account's files need an ordinary account: run as
# root, the test plays them as nobody; run as anyone else, it takes the
# write permission away from the account itself.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A stand-in checkout at $1.
make_checkout() {
  local co="$1"
  mkdir -p "$co/scripts"
  cp "$here/play" "$here/build_folder.sh" "$co/scripts/"
  printf '#!/bin/sh\nexit 0\n' > "$co/scripts/setup"
  printf '#!/bin/sh\necho "played $0 $*"\n' > "$co/game.sh"
  chmod 755 "$co/scripts/setup" "$co/game.sh"
  cat > "$co/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(StandIn NONE)
option(KR_TESTS "" ON)
add_custom_command(OUTPUT game/tuzzles
                   COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/game.sh game/tuzzles
                   DEPENDS game.sh)
add_custom_target(game ALL DEPENDS game/tuzzles)
EOF
  mkdir -p "$co/game"
}

# Runs scripts/play of checkout $2 as account $1 ("" for this one), with
# extra arguments; its output in $out, its error output in $err, its exit
# code in $code.
out="$work/out"
err="$work/err"
code=0
play_as() {
  local account="$1" co="$2"
  shift 2
  local run=()
  if [ -n "$account" ]; then run=(runuser -u "$account" --); fi
  code=0
  "${run[@]}" env HOME="$work/home" "$co/scripts/play" "$@" >"$out" 2>"$err" || code=$?
}

expect_played() {
  local what="$1" program="$2"
  if [ "$code" -ne 0 ] || ! grep -qx "played $program --window" "$out"; then
    fail "$what: the game at $program did not play (exit $code): $(cat "$out" "$err")"
  fi
  if grep -q "CMake" "$err"; then fail "$what: CMake's words on the way: $(cat "$err")"; fi
}

expect_said() {
  local what="$1" words="$2"
  if ! grep -qF -- "$words" "$err"; then fail "$what: no \"$words\" in: $(cat "$err")"; fi
}

mkdir -m 777 "$work/home"

# A fresh checkout, then moved, then copied (the original stays).
make_checkout "$work/first"
play_as "" "$work/first"
expect_played "a fresh checkout" "$work/first/build/release/game/tuzzles"
mv "$work/first" "$work/moved"
play_as "" "$work/moved"
expect_played "a moved checkout" "$work/moved/build/release/game/tuzzles"
expect_said "a moved checkout" "building it afresh"
cp -a "$work/moved" "$work/copied"
play_as "" "$work/copied"
expect_played "a copied checkout" "$work/copied/build/release/game/tuzzles"
play_as "" "$work/moved"
expect_played "the original of the copy" "$work/moved/build/release/game/tuzzles"
if grep -q "afresh" "$err"; then fail "the original of the copy was built afresh"; fi

# Another account's checkouts: built here, then played by an ordinary
# account that cannot write them.
other=""
if [ "$(id -u)" -eq 0 ]; then
  other=nobody
fi
others_checkout() {  # $1: the checkout; the account cannot write any of it
  if [ -z "$other" ]; then chmod -R a-w "$1"; fi
}
sudo_built() {  # $1: the checkout; the account owns it but not its build folder
  if [ -n "$other" ]; then
    chown -R "$other" "$1"
    chown -R root "$1/build"
  else
    chmod -R a-w "$1/build"
  fi
}
me="${other:-$(id -un)}"

cp -a "$work/copied" "$work/installed"
others_checkout "$work/installed"
play_as "$other" "$work/installed"
expect_played "another account's checkout" "$work/installed/build/release/game/tuzzles"
expect_said "another account's checkout" "the game is not built again: it plays as it was last built"
expect_said "another account's checkout" "or build a copy of your own"

make_checkout "$work/unbuilt"
others_checkout "$work/unbuilt"
play_as "$other" "$work/unbuilt"
if [ "$code" -eq 0 ] || [ -s "$out" ]; then fail "another account's unbuilt checkout played (exit $code): $(cat "$out")"; fi
expect_said "another account's unbuilt checkout" "the game is not built in $work/unbuilt/build/release"
expect_said "another account's unbuilt checkout" "or build a copy of your own"
if grep -q "CMake" "$err"; then fail "another account's unbuilt checkout: CMake's words: $(cat "$err")"; fi

cp -a "$work/copied" "$work/through_sudo"
sudo_built "$work/through_sudo"
play_as "$other" "$work/through_sudo"
expect_played "a build made through sudo" "$work/through_sudo/build/release/game/tuzzles"
if [ -n "$other" ]; then
  expect_said "a build made through sudo" "sudo chown -R $me: $work/through_sudo/build"
else
  expect_said "a build made unwritable" "chmod -R u+w $work/through_sudo/build"
fi

# Moved as well as read-only: the moved program plays as it is.
cp -a "$work/copied" "$work/installed_then"
others_checkout "$work/installed_then"
mv "$work/installed_then" "$work/installed_moved"
play_as "$other" "$work/installed_moved"
expect_played "another account's moved checkout" "$work/installed_moved/build/release/game/tuzzles"

if [ "$failures" -ne 0 ]; then
  echo "play_test: $failures failed" >&2
  exit 1
fi
echo "play_test: scripts/play builds where it can write, builds a moved checkout afresh, and plays a build it cannot write"
