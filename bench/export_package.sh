#!/bin/sh
# Time of export_project_package with createZip for a 300 MB package against
# Info-ZIP's `zip -6 -r` of the same folder.
#   bench/export_package.sh [MEGABYTES]      (default 300; 2 with BENCH_SMOKE=1)
# The package: panoramas and videos as incompressible bytes (as JPEG and MP4
# files are) making up 5/6 of the size, the rest compressible text (glTF
# models, the page, the project file, a plug-in script).
# The media lie in a project folder's assets/ and the export copies them from
# there (sourcePath below projectPath's folder), as the editor does. Three timings:
#   export      the whole command without the archive (copying the package)
#   export+zip  the whole command with createZip
#   zip -6 -r   Info-ZIP on the written package folder
# The archive step alone is export+zip minus export. Afterwards every copied
# file is compared with its source and the archive's CRCs are checked.
# BENCH_SMOKE=1 runs each timing once on 2 MB; BENCH_OUT moves the work folder
# (default bench/out). Needs zip (Debian package) and build/orivex-studio
# (ORIVEX_BINARY overrides).
set -eu
cd "$(dirname "$0")/.."
if [ "${BENCH_SMOKE:-}" = 1 ]; then default_megabytes=2 runs=1; else default_megabytes=300 runs=3; fi
megabytes=${1:-$default_megabytes}
binary=${ORIVEX_BINARY:-build/orivex-studio}
work=${BENCH_OUT:-$(pwd)/bench/out}/export
mkdir -p "$work/project/assets"
python3 - "$work" "$megabytes" <<'PY'
import json, os, random, sys
work, megabytes = sys.argv[1], int(sys.argv[2])
project = os.path.join(work, "project")
media = os.path.join(project, "assets")
random.seed(7)
total = megabytes * 1024 * 1024
binary_bytes = total * 5 // 6
assets = []
size, index = 0, 0
def write_file(path, mode, contents):
    with open(path, mode) as f:
        f.write(contents)
def add(name, length, write):
    path = os.path.join(media, name)
    if not os.path.exists(path) or os.path.getsize(path) != length:
        write(path)
    assets.append({"fileName": name, "sourcePath": f"assets/{name}"})
while size < binary_bytes:
    length = min(random.randint(2, 8) * 1024 * 1024, binary_bytes - size)
    name = f"panorama-{index:03d}.jpg" if index % 5 else f"video-{index:03d}.mp4"
    add(name, length, lambda path: write_file(path, "wb", os.urandom(length)))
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
    add(f"model-{text_files:03d}.gltf", length, lambda path: write_file(path, "w", text(length)))
    rest -= length
    text_files += 1
# Media of an earlier run of another size go: the folder holds this package's alone.
for name in set(os.listdir(media)) - {asset["fileName"] for asset in assets}:
    os.remove(os.path.join(media, name))
project_contents = text(20000)
project_file = os.path.join(project, "project.json")
write_file(project_file, "w", project_contents)
import base64
request = {
    "destinationDir": os.path.join(work, "Bench Tour"),
    "projectPath": project_file,
    "projectFileName": "project.json",
    "projectContents": project_contents,
    "playerHtml": text(30000),
    "assets": assets,
    "pluginFiles": [{"relativePath": "ai-bot-plugin/src/bot.js", "base64Contents": base64.b64encode(text(10000).encode()).decode()}],
}
for create_zip in (False, True):
    request["createZip"] = create_zip
    with open(os.path.join(work, f"request-{'zip' if create_zip else 'plain'}.json"), "w") as f:
        json.dump({"request": request}, f)
PY
# Runs are interleaved (export, export+zip, zip, three times over; once in a
# smoke run) so that a
# change of machine load hits all three alike; the best wall time of each is
# kept, with the CPU seconds (user + system) of that run.
python3 - "$binary" "$work" "$runs" <<'PY'
import filecmp, json, os, resource, subprocess, sys, time, zipfile
binary, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
package = os.path.join(work, "Bench Tour")
archive_path = None
def export(kind):
    global archive_path
    with open(os.path.join(work, f"request-{kind}.json")) as f:
        answer = subprocess.run([binary, "invoke", "export_project_package", f.read()], capture_output=True, text=True)
    if answer.returncode != 0:
        sys.exit(f"export_project_package failed: {answer.stderr.strip()}")
    archive_path = json.loads(answer.stdout).get("zipPath") or archive_path
def info_zip():
    target = os.path.join(work, "info-zip.zip")
    if os.path.exists(target):
        os.remove(target)
    subprocess.run(["zip", "-6", "-r", "-q", target, "."], cwd=package, check=True)
timed = {"export": lambda: export("plain"), "export+zip": lambda: export("zip"), "zip -6 -r": info_zip}
best = {}
for _ in range(runs):
    for name, run in timed.items():
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.monotonic()
        run()
        wall = time.monotonic() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        if name not in best or wall < best[name][0]:
            best[name] = (wall, cpu)
# The package must hold the project's media byte for byte, and the archive every file of it intact.
sources = os.path.join(work, "project", "assets")
copied = sorted(os.listdir(os.path.join(package, "assets")))
if copied != sorted(os.listdir(sources)):
    sys.exit("the package's assets/ does not list the project's media")
_, differ, failed = filecmp.cmpfiles(sources, os.path.join(package, "assets"), copied, shallow=False)
if differ or failed:
    sys.exit(f"the package's copies differ from their sources: {differ + failed}")
with zipfile.ZipFile(archive_path) as archive:
    broken = archive.testzip()
    if broken:
        sys.exit(f"the archive's {broken} fails its CRC check")
    if not {f"assets/{name}" for name in copied} <= set(archive.namelist()):
        sys.exit("the archive lacks some of the package's media")
files = sum(len(f) for _, _, f in os.walk(package))
size = sum(os.path.getsize(os.path.join(r, n)) for r, _, f in os.walk(package) for n in f)
print(f"package: {size / 1048576:.0f} MB in {files} files; load average {os.getloadavg()[0]:.1f}; copies and archive checked")
for name, (wall, cpu) in best.items():
    print(f"{name:<12} {wall:8.2f} s wall {cpu:8.2f} s CPU")
archive = best["export+zip"][0] - best["export"][0]
print(f"archive step alone (export+zip - export): {archive:.2f} s")
print(f"ratio export+zip / zip -6 -r: {best['export+zip'][0] / best['zip -6 -r'][0]:.2f}")
print(f"ratio archive step / zip -6 -r: {archive / best['zip -6 -r'][0]:.2f}")
PY
