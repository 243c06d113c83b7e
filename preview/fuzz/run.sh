#!/bin/sh
# Builds the request-handling fuzzer with clang's libFuzzer (plus AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs it.
#   preview/fuzz/run.sh [SECONDS]     (default 300; needs clang and libclang-rt-14-dev)
# The binary and the corpus go to build-fuzz/ at the top of the repository; a
# crash leaves its input there as crash-*.
set -eu
cd "$(dirname "$0")/../.."
seconds=${1:-300}
out=build-fuzz
mkdir -p "$out/corpus"
cp preview/fuzz/seeds/* "$out/corpus/" 2>/dev/null || true
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I. \
  preview/fuzz/request_fuzzer.cpp preview/http_request.cpp export/package_writer.cpp export/package_folder_posix.cpp export/project_sources.cpp export/zip_archive.cpp export/parallel_deflate.cpp \
  store/path_rules.cpp core/utf8.cpp store/base64.cpp store/file_io_posix.cpp \
  core/command_error.cpp core/command_records.cpp core/command_args.cpp \
  $(pkg-config --cflags --libs libzip zlib) -o "$out/request_fuzzer"
cd "$out"
./request_fuzzer -max_total_time="$seconds" -max_len=512 -dict=../preview/fuzz/request.dict corpus
