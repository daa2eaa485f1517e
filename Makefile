# The two commands of the README: `make run` and `make test`.
# Both install what is missing on a Debian machine, then configure and build with CMake.

JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
# Most tests wait on a real line, terminal or child rather than compute, so
# even a small machine runs fifteen at once: on two cores the normal suite took
# 86 s at -j 4 and 23 s at -j 15, and no less at -j 24.
TEST_JOBS ?= $(shell n=$$(nproc 2>/dev/null || echo 2); [ $$n -lt 15 ] && n=15; echo $$n)
BUILD     ?= build
ASAN      ?= build-asan
FUZZDIR   ?= build-fuzz
RUNDIR    ?= run
INSTALLDIR ?= build-install
DEBDIR    ?= build-deb
PREFIX    ?= /usr/local
FUZZ_SECONDS ?= 60

# What building needs (make run installs only these) ...
DEB_PACKAGES = cmake g++ make libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libcups2-dev
# ... and what the tests drive besides: tmux, a private cupsd with a PDF
# queue, CHIRP as the peer of the CSV round trip, the package and manual-page checks,
# ser2net as the serial device server of the remote-line tests.
TEST_PACKAGES = tmux cups-daemon cups-client cups-filters printer-driver-cups-pdf poppler-utils chirp lintian mandoc ser2net
FUZZ_PACKAGES = clang libclang-rt-dev

.PHONY: all deps test-deps fuzz-deps build asan run test bench fuzz install uninstall deb clean

all: build

# Install only what is absent; apt-get needs root, as on CI and a fresh machine.
deps test-deps fuzz-deps:
	@missing=""; for p in $(if $(filter fuzz-deps,$@),$(FUZZ_PACKAGES),$(if $(filter test-deps,$@),$(TEST_PACKAGES),$(DEB_PACKAGES))); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  SUDO=""; [ "$$(id -u)" -ne 0 ] && SUDO=sudo; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX)

$(ASAN)/CMakeCache.txt: | deps
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DQBT610_SANITIZE=ON

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

asan: deps $(ASAN)/CMakeCache.txt
	cmake --build $(ASAN) -j $(JOBS)

# Only the programs: the test suite is not built before the program appears.
run: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)
	@bash scripts/run.sh $(BUILD) $(RUNDIR) $(ARGS)

test: test-deps build asan
	ctest --test-dir $(BUILD) --output-on-failure -j $(TEST_JOBS) --timeout 600
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN) --output-on-failure -j $(TEST_JOBS) --timeout 900

bench: build
	@bash bench/run.sh $(BUILD)

fuzz: deps fuzz-deps
	cmake -S . -B $(FUZZDIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQBT610_FUZZ=ON \
	  -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZDIR) -j $(JOBS)
	@bash tests/fuzz/run.sh $(FUZZDIR) $(FUZZ_SECONDS)

# The program has the help file's installed place compiled in, so installing
# uses a build of its own, configured again for the PREFIX of each call.
PROGRAMS = qbt610 qbt610-radio qbt610-image
install: deps
	cmake -S . -B $(INSTALLDIR) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(abspath $(PREFIX))
	cmake --build $(INSTALLDIR) -j $(JOBS) --target $(PROGRAMS)
	DESTDIR=$(DESTDIR) cmake --install $(INSTALLDIR)

# What that install put in place, from its manifest (the same DESTDIR).
uninstall:
	@DESTDIR=$(DESTDIR) bash scripts/uninstall.sh $(INSTALLDIR)/install_manifest.txt

# The Debian package installs under /usr; `dpkg -i $(DEBDIR)/qbt610_*.deb` installs it.
# Only the programs are built for it: cpack must not build the tests first.
deb: deps
	cmake -S . -B $(DEBDIR) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
	cmake --build $(DEBDIR) -j $(JOBS) --target $(PROGRAMS)
	rm -f $(DEBDIR)/*.deb
	cd $(DEBDIR) && cpack -G DEB
	@ls $(DEBDIR)/*.deb
	@if command -v lintian >/dev/null; then lintian --fail-on error,warning $(DEBDIR)/*.deb; \
	else echo "lintian is not installed: the package is not checked"; fi

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZDIR) $(INSTALLDIR) $(DEBDIR)
