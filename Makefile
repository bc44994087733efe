# Thin wrapper over CMake presets. Every target works on a fresh machine: it
# installs what it needs first when missing (scripts/install-deps.sh). `make
# run`, `make install` and `make package` build the program alone (the release
# preset) and need only a compiler, CMake, Ninja and the terminfo library
# (the package also dpkg-dev and lintian); `make test` and the rest build the
# test suite as well.
PRESET ?= default
JOBS   ?= $(shell nproc)
PREFIX ?= /usr/local
# The build directory of PRESET, as CMakePresets.json names it.
BUILD_DIR = $(shell python3 scripts/preset-dir.py $(PRESET))

.PHONY: fuzz all deps deps-build deps-package release build run test test-sanitize test-compilers test-ports test-full-scan test-rules bench install uninstall package format format-check tidy clean

all: build

deps:
	@sh scripts/install-deps.sh build test

deps-build:
	@sh scripts/install-deps.sh build

deps-package:
	@sh scripts/install-deps.sh package

# The program alone, optimised, in build-release/. RELEASE_OPTIONS adds
# configure options (CI: warnings as errors and the vector runner, so that
# the rule count can use the same build).
release: deps-build
	cmake --preset release $(RELEASE_OPTIONS)
	cmake --build --preset release -j $(JOBS)

# Any configure preset; its build and tests are in its own build directory.
build: deps
	cmake --preset $(PRESET)
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: release
	./build-release/ferrowick

# The sanitizers' options are those of test-sanitize (harmless elsewhere).
test: build
	ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_abort=0 \
	  bash scripts/ctest.sh --test-dir $(BUILD_DIR) --output-on-failure --no-tests=error -j $(JOBS)

# The Single functions' fast paths against their checked forms on every
# argument pattern of their ranges (the default test runs every 97th). With
# FULL_SCAN_SINCE=REF, only when a file the scan depends on (the numeric
# code, its tests, this file) changed since the work left REF, or a change to
# the build gave one of their units another command or generated header: the
# scan of unchanged code gives what it gave there.
FULL_SCAN_FILES = ^(src/(numeric|error)/|tests/(numeric|support)/|Makefile$$)
test-full-scan: build
	@if [ -n "$(FULL_SCAN_SINCE)" ] && [ -z "$$(SCOPE_PRESET=$(PRESET) python3 scripts/change_scope.py --any '$(FULL_SCAN_SINCE)' '$(FULL_SCAN_FILES)' $(BUILD_DIR))" ]; then \
	  echo "test-full-scan: nothing it depends on changed since $(FULL_SCAN_SINCE)"; \
	else \
	  echo "FERROWICK_FULL_SCAN=1 ./$(BUILD_DIR)/test_numeric --gtest_filter='*FastPath.GivesTheCheckedBitsForEveryArgument*'"; \
	  FERROWICK_FULL_SCAN=1 ./$(BUILD_DIR)/test_numeric --gtest_filter='*FastPath.GivesTheCheckedBitsForEveryArgument*'; \
	fi

test-sanitize: deps
	cmake --preset sanitize
	cmake --build build-sanitize -j $(JOBS)
	# The crash rows of the terminal tests send SIGSEGV, SIGBUS and SIGABRT on
	# purpose: the program's own handlers must see them, not the sanitizer's.
	ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_abort=0 \
	  bash scripts/ctest.sh --test-dir build-sanitize --output-on-failure -j $(JOBS)

# g++ and clang++ at -O0 and -O2, warnings as errors, unit tests in each.
# COMPILER_PRESETS picks some of them; the workload digests of the builds in
# COMPARE_BUILDS, made already, join the comparison.
test-compilers: deps
	JOBS=$(JOBS) COMPARE_BUILDS="$(COMPARE_BUILDS)" bash scripts/test-compilers.sh $(COMPILER_PRESETS)

# Cross builds for AArch64 (g++, clang++), i386 (g++, clang++), riscv64 and
# s390x, run under qemu-user: unit tests once per processor where the target
# has the test libraries, and everywhere the workload digest, a redirected and
# a terminal run.
test-ports:
	@sh scripts/install-deps.sh ports
	JOBS=$(JOBS) bash scripts/test-ports.sh

# The benchmark rule in five builds (default, -O3, g++ LTO, clang++ -O3,
# clang++ thin LTO): what the timed work runs, counted under callgrind, must be
# what tests/rules/expected_counts.txt says. RULES_BUILT="NAME=DIR ..." names
# build trees of those settings made already, counted instead of new ones.
test-rules: deps
	JOBS=$(JOBS) RULES_BUILT="$(RULES_BUILT)" bash scripts/test-rules.sh

bench: deps
	cmake --preset bench -DFERROWICK_WERROR=ON
	cmake --build build-bench -j $(JOBS)
	./build-bench/ferrowick-perf
	./build-bench/ferrowick-perf-memory

# DESTDIR, when given, is put before every installed path (staged installs).
# The install's record is kept apart from the build's manifest, which
# packaging writes over.
install: release
	DESTDIR="$(DESTDIR)" cmake --install build-release --prefix "$(PREFIX)"
	cp build-release/install_manifest.txt build-release/installed-files.txt

# Removes what the last `make install` put there, as its record lists.
uninstall:
	DESTDIR="$(DESTDIR)" sh scripts/uninstall.sh build-release/installed-files.txt

# A Debian package of the installed tree, in build-release/, checked by lintian:
# any error or warning fails.
package: release deps-package
	cd build-release && cpack -G DEB
	lintian --pedantic --info --display-level '>=pedantic' --fail-on error,warning build-release/ferrowick_*.deb

# clang-format over every C++ file of the project: rewrite, or list violations.
format: deps
	sh scripts/format.sh

format-check: deps
	sh scripts/format.sh --check

# clang-tidy over the build's compilation database; with TIDY_SINCE=REF over
# the translation units that read a file changed since REF or whose compile
# command changed (judged with REF configured by the same preset).
tidy: deps
	cmake --preset $(PRESET)
	TIDY_SINCE="$(TIDY_SINCE)" SCOPE_PRESET="$(PRESET)" sh scripts/tidy.sh $(BUILD_DIR)

clean:
	rm -rf build-ports build-fuzz build build-release build-sanitize build-bench build-gcc-O0 build-gcc-O2 build-clang-O0 build-clang-O2 build-rules-* build-whole-*

# FUZZ_BUILD names a clang++ -O2 build made already to build the fuzzers in.
fuzz: deps
	FUZZ_BUILD="$(FUZZ_BUILD)" sh scripts/fuzz.sh
