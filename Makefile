# Two commands set everything up on a fresh Debian machine:
#   make run    installs what is missing, builds quietly, starts the launcher
#               (the build's output goes to build/build.log and is shown,
#               without its progress lines, only when the build fails)
#   make test   installs what is missing, builds and runs every test
#               (once plainly, once under AddressSanitizer and UBSan)
#   make bench  builds and runs the benchmarks (not part of the tests)

PACKAGES := build-essential cmake pkg-config libgtest-dev libgmock-dev \
            libbenchmark-dev libsdl2-dev console-data xvfb xdotool x11-apps
JOBS     ?= $(shell nproc 2>/dev/null || echo 4)
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: run test test-plain test-sanitize bench deps build build-quiet build-asan clean

# The lines of a build log that only tell of progress: the build tool's
# directory chatter and its per-target and per-file lines (Make's and
# Ninja's forms).
PROGRESS := ^(g?make\[[0-9]+\]: (Entering|Leaving) directory|\[ *[0-9]+%\] |\[[0-9]+/[0-9]+\] )

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build -j $(JOBS)

build-asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCNC_SANITIZE=ON >/dev/null
	cmake --build build-asan -j $(JOBS)

# The build of `make run`: configure and build output go to logs in build/;
# a step that fails shows its log (the compiler's errors, not the progress
# lines) and stops.
build-quiet: deps
	@echo "Building in build/ (log: build/build.log)"
	@mkdir -p build
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >build/configure.log 2>&1 || \
	  { cat build/configure.log; echo "make run: configuring failed (build/configure.log)"; exit 1; }
	@cmake --build build -j $(JOBS) >build/build.log 2>&1 || \
	  { grep -Ev '$(PROGRESS)' build/build.log; echo "make run: the build failed (build/build.log)"; exit 1; }

run: build-quiet
	@echo "Starting build/bin/cncmenu"
	@./build/bin/cncmenu

test-plain: build
	cd build && ctest --output-on-failure -j $(JOBS)

test-sanitize: build-asan
	cd build-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -LE nosan

test: test-plain test-sanitize

bench: build
	cmake --build build --target benchmarks -j $(JOBS)
	@for b in build/bench/*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done; true

clean:
	rm -rf build build-asan
