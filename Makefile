# Front door: `make play` runs the game, `make test` runs the test suite, `make bench` the benchmarks.
# Each target installs missing Debian packages first, then configures, builds and runs.
JOBS ?= $(shell nproc)
DEBUG_DIR := build/debug
RELEASE_DIR := build/release
CMAKE_COMMON := -G Ninja -Wno-dev

.PHONY: play test bench deps debug release clean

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

clean:
	rm -rf build
