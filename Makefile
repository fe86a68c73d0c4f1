# Two commands matter: `make run` (build and start the program) and `make test` (build and test).
BUILD_DIR   ?= build
RELEASE_DIR ?= build-release
JOBS        ?= 2
CMAKE_FLAGS ?=

.PHONY: all deps build release run test bench clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

release: deps
	@cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUBROOK_BUILD_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS)

run: release
	@scripts/run "$(RELEASE_DIR)"

test: build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUBROOK_BUILD_TESTS=OFF \
	  -DSUBROOK_BUILD_APP=OFF -DSUBROOK_BUILD_BENCH=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@scripts/bench build-bench

clean:
	rm -rf $(BUILD_DIR) $(RELEASE_DIR) build-bench
