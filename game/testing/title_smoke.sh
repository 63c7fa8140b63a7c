#!/usr/bin/env bash
# Starts the real program in a private folder (registry file, data and
# runtime folders), waits for the title (the program's --updates switch ends
# it once the title has shown), and checks the screenshot it saved: a
# picture of the screen's size with many colours, not a blank or black one.
#   title_smoke.sh PROGRAM [UPDATES]
set -euo pipefail
program="$1"
updates="${2:-125}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/runtime" "$dir/data"
chmod 700 "$dir/runtime"
export HOME="$dir" XDG_RUNTIME_DIR="$dir/runtime" XDG_DATA_HOME="$dir/data" KR_REGISTRY_FILE="$dir/registry.txt"
shot="${KR_SMOKE_SCREENSHOT:-$dir/title.png}"
"$program" --updates "$updates" --screenshot "$shot"
/usr/bin/python3 - "$shot" <<'PY'
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert("RGB")
width, height = image.size
colours = image.getcolors(maxcolors=1 << 24)
distinct = len(colours)
dark = sum(count for count, (r, g, b) in colours if r + g + b < 24) / (width * height)
print(f"title_smoke: {width}x{height}, {distinct} colours, {dark:.0%} black")
if width < 640 or height < 480:
    sys.exit("title_smoke: the screenshot is smaller than the screen")
if distinct < 200 or dark > 0.9:
    sys.exit("title_smoke: the screenshot is blank")
PY
