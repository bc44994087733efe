# Thin wrapper over CMake presets. `make run` and `make test` work on a fresh
# machine: they install the build and test dependencies first when missing.
PRESET ?= default
JOBS   ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: fuzz all deps build run test test-sanitize test-compilers test-ports test-full-scan test-rules bench install package format format-check tidy clean

all: build

deps:
	@sh scripts/install-deps.sh

build: deps
	cmake --preset $(PRESET)
	cmake --build build -j $(JOBS)

run: build
	./build/ferrowick

test: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

# The Single functions' fast paths against their checked forms on every
# argument pattern of their ranges (the default test runs every 97th).
test-full-scan: build
	FERROWICK_FULL_SCAN=1 ./build/test_numeric --gtest_filter='*FastPath.GivesTheCheckedBitsForEveryArgument*'

test-sanitize: deps
	cmake --preset sanitize
	cmake --build build-sanitize -j $(JOBS)
	# The crash rows of the terminal tests send SIGSEGV, SIGBUS and SIGABRT on
	# purpose: the program's own handlers must see them, not the sanitizer's.
	ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_abort=0 \
	  ctest --test-dir build-sanitize --output-on-failure -j $(JOBS)

# g++ and clang++ at -O0 and -O2, warnings as errors, unit tests in each.
test-compilers: deps
	JOBS=$(JOBS) bash scripts/test-compilers.sh

# Cross builds for AArch64 (g++, clang++), i386 (g++, clang++), riscv64 and
# s390x, run under qemu-user: unit tests where the target has the test
# libraries, and everywhere the workload digest, a redirected and a terminal run.
test-ports:
	@sh scripts/install-deps.sh ports
	JOBS=$(JOBS) bash scripts/test-ports.sh

# The benchmark rule in five builds (default, -O3, g++ LTO, clang++ -O3,
# clang++ thin LTO): what the timed work runs, counted under callgrind, must be
# what tests/rules/expected_counts.txt says.
test-rules: deps
	JOBS=$(JOBS) bash scripts/test-rules.sh

bench: deps
	cmake --preset bench -DFERROWICK_WERROR=ON
	cmake --build build-bench -j $(JOBS)
	./build-bench/ferrowick-perf

# DESTDIR, when given, is put before every installed path (staged installs).
install: build
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"

# A Debian package of the installed tree, in build/.
package: build
	cd build && cpack -G DEB

# clang-format over every C++ file of the project: rewrite, or list violations.
format: deps
	sh scripts/format.sh

format-check: deps
	sh scripts/format.sh --check

# clang-tidy over the build's compilation database.
tidy: deps
	cmake --preset $(PRESET)
	sh scripts/tidy.sh build

clean:
	rm -rf build-ports build-fuzz build build-sanitize build-bench build-gcc-O0 build-gcc-O2 build-clang-O0 build-clang-O2 build-rules-*

fuzz: deps
	sh scripts/fuzz.sh
