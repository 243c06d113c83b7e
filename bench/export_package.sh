#!/bin/sh
# Time of export_project_package with createZip for a 300 MB package against
# Info-ZIP's `zip -6 -r` of the same folder.
#   bench/export_package.sh [MEGABYTES]      (default 300)
# The package: panoramas and videos as incompressible bytes (as JPEG and MP4
# files are) making up 5/6 of the size, the rest compressible text (glTF
# models, the page, the project file, a plug-in script).
# The export copies the media from their source files (sourcePath), as the
# editor does. Three timings:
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
# Runs are interleaved (export, export+zip, zip, three times over) so that a
# change of machine load hits all three alike; the best wall time of each is
# kept, with the CPU seconds (user + system) of that run.
python3 - "$binary" "$work" <<'PY'
import os, resource, subprocess, sys, time
binary, work = sys.argv[1], sys.argv[2]
package = os.path.join(work, "Bench Tour")
def export(kind):
    with open(os.path.join(work, f"request-{kind}.json")) as f:
        subprocess.run([binary, "invoke", "export_project_package", f.read()], check=True, stdout=subprocess.DEVNULL)
def info_zip():
    target = os.path.join(work, "info-zip.zip")
    if os.path.exists(target):
        os.remove(target)
    subprocess.run(["zip", "-6", "-r", "-q", target, "."], cwd=package, check=True)
runs = {"export": lambda: export("plain"), "export+zip": lambda: export("zip"), "zip -6 -r": info_zip}
best = {}
for _ in range(3):
    for name, run in runs.items():
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.monotonic()
        run()
        wall = time.monotonic() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        if name not in best or wall < best[name][0]:
            best[name] = (wall, cpu)
files = sum(len(f) for _, _, f in os.walk(package))
size = sum(os.path.getsize(os.path.join(r, n)) for r, _, f in os.walk(package) for n in f)
print(f"package: {size / 1048576:.0f} MB in {files} files; load average {os.getloadavg()[0]:.1f}")
for name, (wall, cpu) in best.items():
    print(f"{name:<12} {wall:8.2f} s wall {cpu:8.2f} s CPU")
archive = best["export+zip"][0] - best["export"][0]
print(f"archive step alone (export+zip - export): {archive:.2f} s")
print(f"ratio export+zip / zip -6 -r: {best['export+zip'][0] / best['zip -6 -r'][0]:.2f}")
print(f"ratio archive step / zip -6 -r: {archive / best['zip -6 -r'][0]:.2f}")
PY
