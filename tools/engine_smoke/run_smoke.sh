#!/usr/bin/env bash
# Runs the engine smoke program in a private folder (registry file, data and
# runtime folders), passing its arguments on.
set -euo pipefail
smoke="$1"
shift
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/runtime" "$dir/data"
chmod 700 "$dir/runtime"
export HOME="$dir" XDG_RUNTIME_DIR="$dir/runtime" XDG_DATA_HOME="$dir/data" KR_REGISTRY_FILE="$dir/registry.txt"
"$smoke" "$@"
