# Two commands matter: `make run` (build and start the program) and `make test` (build and test).
BUILD_DIR   ?= build
RELEASE_DIR ?= build-release
JOBS        ?= 2
CMAKE_FLAGS ?=
# Fuzzing (clang + libFuzzer), sanitizers (g++ + ASan/UBSan) and the Debian package.
FUZZ_DIR           ?= build-fuzz
FUZZ_SECONDS       ?= 60
FUZZ_SMOKE_SECONDS ?= 5
ASAN_DIR           ?= build-asan
RELEASE_TEST_DIR   ?= build-release-tests
PACKAGE_DIR        ?= $(RELEASE_DIR)

.PHONY: all deps build release run test test-release bench clean fuzz fuzz-build fuzz-smoke \
  sanitize package \
  format format-check

all: build

deps:
	@scripts/install-deps

# The developers' build: warnings are errors here (and in the sanitizer build and CI), never in the
# Release build a user or packager makes with `make run` or `make package`.
build: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUBROOK_WERROR=ON \
	  $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

release: deps
	@cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUBROOK_BUILD_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS)

run: release
	@scripts/run "$(RELEASE_DIR)"

test: build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory fuzz-smoke

# The tests once more in a Release build (-O3), warnings as errors: g++ warns differently when it
# inlines more, and code may behave differently when it is optimised harder. Part of CI.
test-release: deps
	@cmake -S . -B $(RELEASE_TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUBROOK_WERROR=ON \
	  $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(RELEASE_TEST_DIR) -j $(JOBS)
	@cd $(RELEASE_TEST_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUBROOK_BUILD_TESTS=OFF \
	  -DSUBROOK_BUILD_APP=OFF -DSUBROOK_BUILD_BENCH=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@bench/peers/run.sh build-bench

# The libFuzzer targets live in their own clang build; without clang there is nothing to run.
fuzz-build: deps
	@if ! command -v clang++ >/dev/null; then echo "fuzz: clang++ not installed, skipped"; exit 0; fi; \
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DSUBROOK_BUILD_FUZZ=ON -DSUBROOK_BUILD_APP=OFF \
	  -DSUBROOK_BUILD_TESTS=OFF $(CMAKE_FLAGS) >/dev/null && \
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers

# Each target for FUZZ_SECONDS (default 60); reproducers land in $(FUZZ_DIR)/artifacts.
fuzz: fuzz-build
	@if command -v clang++ >/dev/null; then fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS); fi

# A few seconds per target: part of `make test`.
fuzz-smoke:
	@if command -v clang++ >/dev/null; then \
	  log=$$(mktemp); \
	  if ! $(MAKE) --no-print-directory fuzz-build >$$log 2>&1; then cat $$log; rm -f $$log; exit 1; fi; \
	  rm -f $$log; fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SMOKE_SECONDS); \
	else echo "fuzz: clang++ not installed, smoke skipped"; fi

# The unit tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ \
	  -DSUBROOK_SANITIZE=ON -DSUBROOK_WERROR=ON -DSUBROOK_BUILD_APP=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS)
	@cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# A .deb of the program and subrook-cli, from the Release build (PACKAGE_DIR may name another).
package: deps
	@cmake -S . -B $(PACKAGE_DIR) -G Ninja $(if $(filter $(PACKAGE_DIR),$(RELEASE_DIR)),-DCMAKE_BUILD_TYPE=Release -DSUBROOK_BUILD_TESTS=OFF) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(PACKAGE_DIR) -j $(JOBS)
	@cd $(PACKAGE_DIR) && cpack -G DEB >/dev/null && ls -1 $$PWD/*.deb

# Formats every C++ source in place: braces around every controlled statement, then the project's
# .clang-format. format-check (run by CI) only lists what differs, and fails.
format: deps
	@scripts/format

format-check: deps
	@scripts/format --check

clean:
	rm -rf $(BUILD_DIR) $(RELEASE_DIR) $(RELEASE_TEST_DIR) build-bench build-format $(FUZZ_DIR) \
	  $(ASAN_DIR) $(PACKAGE_DIR)
