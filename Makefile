# Front door: `make play` runs the game, `make test` runs the test suite, `make bench` the benchmarks,
# `make install PREFIX=~/.local` installs it as a desktop program, `make fuzz` runs the fuzz targets
# (`make fuzz-check`: the short run CI makes of them).
# Each target installs missing Debian packages first, then configures, builds and runs.
JOBS ?= $(shell nproc)
DEBUG_DIR := build/debug
RELEASE_DIR := build/release
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 60
FUZZ_RUNS ?= 3000
CMAKE_COMMON := -G Ninja -Wno-dev

PREFIX ?= /usr/local

.PHONY: play test bench fuzz fuzz-build fuzz-check deps debug release clean install uninstall

deps:
	@tools/install-deps.sh

debug: deps
	cmake -S . -B $(DEBUG_DIR) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DSKYRAMP_SANITIZE=ON -DSKYRAMP_BENCH=OFF
	cmake --build $(DEBUG_DIR) -j $(JOBS)

release: deps
	cmake -S . -B $(RELEASE_DIR) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DSKYRAMP_TESTS=OFF -DSKYRAMP_BENCH=ON
	cmake --build $(RELEASE_DIR) -j $(JOBS)

test: debug
	cd $(DEBUG_DIR) && ctest -j $(JOBS) --output-on-failure --timeout 300

bench: release
	tools/run-benchmarks.sh $(RELEASE_DIR)

play: release
	@tools/play.sh $(RELEASE_DIR)

# The libFuzzer targets (docs/fuzzing.md), FUZZ_SECONDS each: clang is installed only for this, and
# builds into a folder of its own, so the gcc builds never see it.
fuzz-build:
	@tools/install-deps.sh --fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DSKYRAMP_FUZZ=ON -DSKYRAMP_TESTS=OFF -DSKYRAMP_BENCH=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_all

fuzz: fuzz-build
	fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# CI's check: FUZZ_RUNS executions of each target from its seeds, with a fixed random seed.
fuzz-check: fuzz-build
	fuzz/run.sh --runs $(FUZZ_RUNS) $(FUZZ_DIR)

# The game, its content and its desktop entry under $(PREFIX) (bin/, share/skyramp, share/applications,
# share/icons); `make uninstall` removes what the last install wrote and leaves the player's data alone.
install: release
	cmake --install $(RELEASE_DIR) --prefix $(PREFIX)

uninstall:
	cmake -DMANIFEST=$(RELEASE_DIR)/install_manifest.txt -P cmake/uninstall.cmake

clean:
	rm -rf build
