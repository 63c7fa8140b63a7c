#!/usr/bin/env bash
# Runs the demonstration on the X server of xvfb-run, in a private folder:
# the --check and --mode-switches runs must pass, and a second copy must end
# with 0 while the first hears of it.
set -euo pipefail
demo="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/runtime" "$dir/data"
chmod 700 "$dir/runtime"
export HOME="$dir" XDG_RUNTIME_DIR="$dir/runtime" XDG_DATA_HOME="$dir/data" KR_REGISTRY_FILE="$dir/registry.txt"

"$demo" --check

# Window, full screen, 16 and 32 bits, window again: each frame read back,
# each screenshot (in the data folder's _screenshots) loads as the picture.
"$demo" --mode-switches

"$demo" --exit-on-notify --seconds 60 >"$dir/first.out" &
first=$!
for _ in $(seq 1 600); do
  grep -q "is running" "$dir/first.out" 2>/dev/null && break
  sleep 0.05
done
"$demo" --updates 3 >"$dir/second.out"
wait "$first"
grep -q "notified by a second copy" "$dir/first.out"
if grep -q "is running" "$dir/second.out"; then
  echo "the second copy ran its loop" >&2
  exit 1
fi
echo "framework_demo_xvfb: ok"
