# make run  - install what is missing, build everything, open the studio
# make package - build the Debian package (build/orivex-studio_VERSION_ARCH.deb)
# make test - install what is missing, build everything, run every test (the Windows build under Wine too)
# make test-windows - cross-build the command-line side for Windows (mingw-w64) and run its tests under Wine
# make test-bench - run every benchmark once on tiny inputs (a smoke run: it completes, its speed is not judged)

BUILD_DIR ?= build
WINDOWS_BUILD_DIR ?= build-windows
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all setup web native build run package test test-native test-web test-e2e test-bench test-package windows test-windows clean

all: build

setup:
	./scripts/setup.sh

web:
	npm run build

native:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

build: setup web native

run: build
	./$(BUILD_DIR)/orivex-studio

package: build
	cd $(BUILD_DIR) && cpack -G DEB

test: build test-native test-web test-e2e test-package test-windows

test-native:
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

test-web:
	npm run typecheck
	npm test

test-e2e:
	npm run test:e2e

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

test-package: package
	packaging/linux/package_test.sh $$(ls -t $(BUILD_DIR)/orivex-studio_*.deb | head -n 1)

clean:
	rm -rf $(BUILD_DIR) $(WINDOWS_BUILD_DIR) editor/dist player/dist
