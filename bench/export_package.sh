#!/bin/sh
# Time of export_project_package with createZip for a 300 MB package against
# Info-ZIP's `zip -6 -r` of the same folder.
#   bench/export_package.sh [MEGABYTES]      (default 300)
# The package: panoramas and videos as incompressible bytes (as JPEG and MP4
# files are) making up 5/6 of the size, the rest compressible text (glTF
# models, the page, the project file, a plug-in script).
# The export copies the media from their source files (sourcePath), as the
# editor does. Three timings, best of three runs each:
#   export      the whole command without the archive (copying the package)
#   export+zip  the whole command with createZip
#   zip -6 -r   Info-ZIP on the written package folder
# The archive step alone is export+zip minus export.
# Needs zip (Debian package) and build/orivex-studio (ORIVEX_BINARY overrides).
set -eu
cd "$(dirname "$0")/.."
megabytes=${1:-300}
binary=${ORIVEX_BINARY:-build/orivex-studio}
work=$(pwd)/bench/out/export
mkdir -p "$work/media"
python3 - "$work" "$megabytes" <<'PY'
import json, os, random, sys
work, megabytes = sys.argv[1], int(sys.argv[2])
media = os.path.join(work, "media")
random.seed(7)
total = megabytes * 1024 * 1024
binary_bytes = total * 5 // 6
assets = []
size, index = 0, 0
while size < binary_bytes:
    length = min(random.randint(2, 8) * 1024 * 1024, binary_bytes - size)
    name = f"panorama-{index:03d}.jpg" if index % 5 else f"video-{index:03d}.mp4"
    path = os.path.join(media, name)
    if not os.path.exists(path) or os.path.getsize(path) != length:
        with open(path, "wb") as f:
            f.write(os.urandom(length))
    assets.append({"fileName": name, "sourcePath": path})
    size += length
    index += 1
words = ["scene", "tour", "panorama", "hotspot", "<div class=\"viewer\">", "</div>", "\"yaw\": 12.5,", "function", "const", "return"]
def text(n):
    out, got = [], 0
    while got < n:
        w = random.choice(words) + (" " if random.random() < 0.9 else "\n")
        out.append(w); got += len(w)
    return "".join(out)[:n]
# The rest: compressible text, as glTF models and data files beside small page
# and project texts (the arguments travel on the command line, so they stay small).
rest = total - size
text_files = 0
while rest > 0:
    length = min(4 * 1024 * 1024, rest)
    name = f"model-{text_files:03d}.gltf"
    path = os.path.join(media, name)
    if not os.path.exists(path) or os.path.getsize(path) != length:
        with open(path, "w") as f:
            f.write(text(length))
    assets.append({"fileName": name, "sourcePath": path})
    rest -= length
    text_files += 1
import base64
request = {
    "destinationDir": os.path.join(work, "Bench Tour"),
    "projectFileName": "project.json",
    "projectContents": text(20000),
    "playerHtml": text(30000),
    "assets": assets,
    "pluginFiles": [{"relativePath": "ai-bot-plugin/src/bot.js", "base64Contents": base64.b64encode(text(10000).encode()).decode()}],
}
for create_zip in (False, True):
    request["createZip"] = create_zip
    with open(os.path.join(work, f"request-{'zip' if create_zip else 'plain'}.json"), "w") as f:
        json.dump({"request": request}, f)
PY
run_export() {
  "$binary" invoke export_project_package "$(cat "$work/request-$1.json")" > /dev/null
}
best() {  # command... -> best wall time of three runs in seconds
  best=""
  for i in 1 2 3; do
    start=$(date +%s.%N)
    "$@"
    end=$(date +%s.%N)
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
    best=$(awk -v a="$t" -v b="${best:-$t}" 'BEGIN { print (a < b ? a : b) }')
  done
  echo "$best"
}
zip_folder() {
  rm -f "$work/info-zip.zip"
  (cd "$work/Bench Tour" && zip -6 -r -q "$work/info-zip.zip" .)
}
plain=$(best run_export plain)
with_zip=$(best run_export zip)
info_zip=$(best zip_folder)
archive=$(awk -v a="$with_zip" -v b="$plain" 'BEGIN { printf "%.3f", a - b }')
echo "package: $(du -sm "$work/Bench Tour" | cut -f1) MB in $(find "$work/Bench Tour" -type f | wc -l) files"
echo "export without archive: ${plain} s"
echo "export with archive:    ${with_zip} s"
echo "archive step alone:     ${archive} s"
echo "zip -6 -r:              ${info_zip} s"
echo "ratio export+zip / zip -6 -r:     $(awk -v a="$with_zip" -v b="$info_zip" 'BEGIN { printf "%.2f", a / b }')"
echo "ratio archive step / zip -6 -r:   $(awk -v a="$archive" -v b="$info_zip" 'BEGIN { printf "%.2f", a / b }')"
ls -l "$work/Bench Tour.zip" "$work/info-zip.zip" | awk '{print $5, $9, $10}'
