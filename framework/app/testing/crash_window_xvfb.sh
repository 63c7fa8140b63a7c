#!/usr/bin/env bash
# On the X server of xvfb-run: a program crashes on a worker thread, its
# report copy shows the "Fatal Error!" window, "Close Now" is pressed
# through the desktop's queue, and the program ends with the crash's status.
# The report goes to the folder the program gave (the account's data
# folder), not the current one (the program's), and the window says where.
set -euo pipefail
child="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/runtime" "$dir/data" "$dir/program"
chmod 700 "$dir/runtime"
export HOME="$dir" XDG_RUNTIME_DIR="$dir/runtime" XDG_DATA_HOME="$dir/data" KR_REGISTRY_FILE="$dir/registry.txt"
export KR_CRASH_WINDOW_SCRIPT=close KR_CLIPBOARD_RECORD_FILE="$dir/clipboard.txt"
set +e
timeout 60 "$child" worker --in "$dir/program" --report-to "$dir/data" >"$dir/out.txt" 2>"$dir/err.txt"
status=$?
set -e
if ! grep -q "Fatal Error! window shown: The report is saved in$dir/data/crash.txt" <(tr -d '\r\n' <"$dir/out.txt"); then
  echo "the window was not shown" >&2
  cat "$dir/out.txt" "$dir/err.txt" >&2
  exit 1
fi
if [ "$status" -ne 5 ]; then
  echo "ended with $status, not 5" >&2
  exit 1
fi
if [ -e "$dir/program/crash.txt" ]; then
  echo "the report was written into the program's folder" >&2
  exit 1
fi
head -1 "$dir/data/crash.txt" | grep -q "^Exception: Access Violation (code 0xc0000005) at address "
echo "crash_window_xvfb: ok"
