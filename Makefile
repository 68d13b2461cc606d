# Everyday commands; each installs what is missing first.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: deps build test asan bench bench-build fuzz-build fuzz fuzz-ci fuzz-long demo run lint \
  package package-test

deps:
	@scripts/install-deps

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

test: build
	@ctest --preset default -j $(JOBS)

asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS)

bench: bench-build
	@scripts/bench build/release

# The release build with the benchmark programs, without running them.
bench-build: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

# The program with your own settings (~/.config/vkprobe/vkprobe.conf or VKPROBE_* variables).
run: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS) --target vkprobe
	@build/default/src/main/vkprobe

# The program against vkprobe-sandbox on a free loopback port, with a secret made for the run.
demo: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS) --target vkprobe vkprobe-sandbox
	@scripts/demo build/default

# Each libFuzzer target for FUZZ_SECONDS from a scratch copy of its seeds, two at a time; a
# crash, a hang or a sanitizer report fails. The checked-in seeds stay as they are.
fuzz: fuzz-build
	@fuzz/run build/fuzz $(FUZZ_SECONDS) 2

# The CI gate: each target for 30 s from a scratch copy of its seeds, two at a time.
fuzz-ci: fuzz-build
	@fuzz/run build/fuzz 30 2

# Each target for 10 minutes, as many at once as there are cores.
fuzz-long: fuzz-build
	@fuzz/run build/fuzz 600 $(JOBS)

fuzz-build: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

lint: build bench-build fuzz-build
	@scripts/lint build/default build/release build/fuzz

package: deps
	@cmake --preset package >/dev/null
	@cmake --build --preset package -j $(JOBS)
	@cd build/package && cpack -G DEB | tail -n 1

package-test: package
	@scripts/package-test
