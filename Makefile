# Thin wrapper over CMake presets. `make run` and `make test` work on a fresh
# machine: they install the build and test dependencies first when missing.
PRESET ?= default
JOBS   ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all deps build run test test-sanitize bench install clean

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

test-sanitize: deps
	cmake --preset sanitize
	cmake --build build-sanitize -j $(JOBS)
	ctest --test-dir build-sanitize --output-on-failure -j $(JOBS) -LE e2e

bench: deps
	cmake --preset bench
	cmake --build build-bench -j $(JOBS)
	./build-bench/ferrowick-perf

install: build
	cmake --install build --prefix $(PREFIX)

clean:
	rm -rf build build-sanitize build-bench
