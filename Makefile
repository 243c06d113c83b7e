# make run  - install what is missing, build everything, open the studio
# make package - build the Debian package (build/orivex-studio_VERSION_ARCH.deb)
# make test - install what is missing, build everything, run every test (the Windows build under Wine too)
#             in parallel lanes, each with its log in build/lanes/
# make test-windows - cross-build the command-line side for Windows (mingw-w64) and run its tests under Wine
# make test-bench - run every benchmark once on tiny inputs (a smoke run: it completes, its speed is not judged)

BUILD_DIR ?= build
WINDOWS_BUILD_DIR ?= build-windows
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all setup web configure native programs build run package test test-native test-web test-e2e test-e2e-chromium test-e2e-window \
	test-bench deb check-package test-package windows test-windows clean

all: build

setup:
	./scripts/setup.sh

web:
	npm run build

# The programs the end-to-end tests and benchmarks run (the rest of `native` is the unit tests).
PROGRAMS = orivex-studio orivex-studio-window orivex-studio-window-test-tours orivex-tours orivex_stalled_keyring

configure:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

native: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

programs: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target $(PROGRAMS)

build: setup web native

run: build
	./$(BUILD_DIR)/orivex-studio

package: build deb

# The package of what is built (no build step of its own).
deb:
	cd $(BUILD_DIR) && cpack -G DEB

# Every test in lanes side by side (scripts/lanes.sh), once the web side and the programs are built: the
# native unit tests (built in their lane) with the package check and the benchmarks' smoke run, the web
# side's type check and unit tests, the two kinds of end-to-end tests (headless Chromium; the real window
# under Xvfb) and the Windows build under Wine. The lanes that compile do so at a lower priority, so that
# the end-to-end lanes keep their pace. No lane builds the web side or the programs again.
test: setup web programs
	scripts/lanes.sh \
	  "native=nice -n 5 $(MAKE) --no-print-directory native test-native deb check-package && bench/smoke.sh" \
	  "web=$(MAKE) --no-print-directory test-web" \
	  "chromium=$(MAKE) --no-print-directory test-e2e-chromium" \
	  "window=$(MAKE) --no-print-directory test-e2e-window" \
	  "windows=nice -n 10 $(MAKE) --no-print-directory test-windows"

test-native:
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

test-web:
	npm run typecheck
	npm test

test-e2e:
	npm run test:e2e

test-e2e-chromium:
	npx vitest run --config e2e/vitest.config.ts --project chromium

test-e2e-window:
	npx vitest run --config e2e/vitest.config.ts --project window

test-bench: build
	bench/smoke.sh

# The Windows build of the command-line side (mingw-w64), its tests run under Wine.
windows: setup
	scripts/windows-deps.sh $(WINDOWS_BUILD_DIR)
	cmake -S . -B $(WINDOWS_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DORIVEX_WINDOWS_PREFIX=$(abspath $(WINDOWS_BUILD_DIR))/deps/prefix
	cmake --build $(WINDOWS_BUILD_DIR) -j $(JOBS)

test-windows: windows
	cd $(WINDOWS_BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

test-package: package check-package

check-package:
	packaging/linux/package_test.sh $$(ls -t $(BUILD_DIR)/orivex-studio_*.deb | head -n 1)

clean:
	rm -rf $(BUILD_DIR) $(WINDOWS_BUILD_DIR) editor/dist player/dist
