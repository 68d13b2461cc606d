# Everyday commands; each installs the packages it needs first (scripts/install-deps names
# the groups).
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: app build test asan bench bench-build fuzz-build fuzz fuzz-ci fuzz-long demo demo-shell run \
  lint package package-test

# The program, the stand-in and vkprobe-call alone: what running them needs. A tree configured
# already (by make build too) is built as it is: the build step re-runs the configure step itself
# when a CMakeLists.txt changed.
app:
	@scripts/install-deps build
	@[ -f build/default/CMakeCache.txt ] || cmake --preset default -DVKPROBE_TESTS=OFF >/dev/null
	@cmake --build --preset default -j $(JOBS) --target vkprobe vkprobe-sandbox vkprobe-call

build:
	@scripts/install-deps build test
	@cmake --preset default -DVKPROBE_TESTS=ON >/dev/null
	@cmake --build --preset default -j $(JOBS)

test: build
	@scripts/run-tests default $(JOBS)

asan:
	@scripts/install-deps build test
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@scripts/run-tests asan $(JOBS)

bench: bench-build
	@scripts/bench build/release

# The release build with the benchmark programs, without running them.
bench-build:
	@scripts/install-deps build bench
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

# The program with your own settings (~/.config/vkprobe/vkprobe.conf or VKPROBE_* variables).
run: app
	@build/default/src/main/vkprobe

# The program against vkprobe-sandbox on a free loopback port, with a secret made for the run.
# Without a display it says so at once, before installing or building anything.
demo:
	@[ -n "$$DISPLAY$$WAYLAND_DISPLAY" ] || { echo "make demo: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); run it in a desktop session or try make demo-shell" >&2; exit 1; }
	@$(MAKE) --no-print-directory app
	@scripts/demo build/default

# A shell where vkprobe-call reaches the stand-in, logged in as the demo user; no display needed.
demo-shell: app
	@scripts/demo --shell build/default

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

fuzz-build:
	@scripts/install-deps build fuzz
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

lint: build bench-build fuzz-build
	@scripts/install-deps lint
	@scripts/lint build/default build/release build/fuzz

package:
	@scripts/install-deps build package
	@cmake --preset package >/dev/null
	@cmake --build --preset package -j $(JOBS)
	@# CPack's note that it works out the dependencies comes on standard error; the rest of it
	@# stays there, and its log in build/package/cpack.log.
	@cd build/package && status=0 && cpack -G DEB >cpack.log 2>cpack.err || status=$$?; \
	  grep -vx 'CPackDeb: - Generating dependency list' cpack.err >&2; \
	  [ $$status = 0 ] && tail -n 1 cpack.log || { tail -n 20 cpack.log >&2; exit 1; }

package-test: package
	@scripts/package-test
