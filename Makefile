# The README's commands.  `make test` and `make demo` install what is
# missing first, so a fresh Debian machine needs nothing else.

BUILD_TEST ?= build/test
BUILD_RELEASE ?= build/release
JOBS ?= 2
PREFIX ?= /usr/local
# Debian's own interpreter, the one the python3-* packages install into (the
# python3 found first on PATH may be another one without them).
PYTHON := /usr/bin/python3

# Everything the build, the tests and the demo use.
PACKAGES := cmake make g++ pkg-config libgtest-dev libbenchmark-dev \
            libfreeimage-dev libtiff-dev libpng-dev libjpeg-dev libwebp-dev libgif-dev libdeflate-dev libpolyclipping-dev libfontconfig-dev fontconfig \
            fonts-dejavu-core fonts-liberation libcairo2-dev libeigen3-dev \
            libgtk-3-dev xvfb xdotool binutils clang-format git \
            python3 python3-dev pybind11-dev python3-numpy python3-pytest \
            python3-dask python3-distributed python3-venv doxygen python3-sphinx
# Peers that the benchmarks time side by side.
BENCH_PACKAGES := libopencv-dev libfftw3-dev
# `make format` only.
FORMAT_PACKAGES := clang-format git

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

define install_missing
	@missing=$$(for p in $(1); do \
	    dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; \
	  done); \
	if [ -n "$$missing" ]; then \
	  echo "installing:" $$missing; \
	  $(SUDO) apt-get update -q && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
	fi
endef

.PHONY: deps bench-deps format-deps format-check test test-sanitize test-release demo bench install python \
        python-test docs format clean

deps:
	$(call install_missing,$(PACKAGES))

bench-deps: deps
	$(call install_missing,$(BENCH_PACKAGES))

format-deps:
	$(call install_missing,$(FORMAT_PACKAGES))

# Recursive makes print no "Entering directory" lines.
MAKEFLAGS += --no-print-directory

# $(call logged,LOG,COMMANDS): runs the commands with their output kept in
# LOG and shown (its end) only when they fail, so a build that works prints
# nothing but what the target itself says.
define logged
	@mkdir -p $(dir $(1)); { $(2); } > $(1) 2>&1 || \
	  { tail -n 40 $(1); echo "failed: see $(1)"; exit 1; }
endef

# $(call ctest_in,BUILD DIR,ENVIRONMENT): runs ctest there; prints its
# summary (the pass count, the failed tests' names and output), not a line
# per passing test.  The whole output is kept in BUILD DIR/ctest.log.
define ctest_in
	@echo "ctest in $(1):"
	@cd $(1) && status=0; $(2) ctest --output-on-failure -j$(JOBS) > ctest.log 2>&1 || status=$$?; \
	if [ $$status -ne 0 ]; then grep -v -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed' ctest.log; \
	else sed -n '/tests passed/,$$p' ctest.log; fi; exit $$status
endef

# The suite runs twice: under AddressSanitizer and UBSan with the stated
# preconditions checked (the diagnostic build), and on the optimised release
# build, so the -O3 vector kernels are tested as users run them.  The release
# build is the one the Python package and the demo use, so the pytest suite
# runs against it without a third build.  The reference documentation is
# built last: a warning in it fails the run.
test: format-check test-sanitize test-release docs

test-sanitize: deps
	@echo "building $(BUILD_TEST) (ASan + UBSan; log in $(BUILD_TEST)/build.log) ..."
	$(call logged,$(BUILD_TEST)/build.log,cmake -S . -B $(BUILD_TEST) -DCMAKE_BUILD_TYPE=Debug \
	  -DQX_SANITIZE=ON -DQX_TESTS=ON && cmake --build $(BUILD_TEST) -j$(JOBS))
	$(call ctest_in,$(BUILD_TEST),ASAN_OPTIONS=detect_leaks=1)

test-release: deps
	@echo "building $(BUILD_RELEASE) (log in $(BUILD_RELEASE)/build.log) ..."
	$(call logged,$(BUILD_RELEASE)/build.log,cmake -S . -B $(BUILD_RELEASE) \
	  -DCMAKE_BUILD_TYPE=Release -DQX_TESTS=ON -DQX_PYTHON=ON && \
	  cmake --build $(BUILD_RELEASE) -j$(JOBS))
	$(call ctest_in,$(BUILD_RELEASE),)
	@$(MAKE) python-test

# The Python package built in place (python/qx/_qx*.so) against the release
# libraries, and the C host example its tests compare with.
python: deps
	$(call logged,$(BUILD_RELEASE)/python-build.log,cmake -S . -B $(BUILD_RELEASE) \
	  -DCMAKE_BUILD_TYPE=Release -DQX_PYTHON=ON && \
	  cmake --build $(BUILD_RELEASE) -j$(JOBS) --target qx_python qxhost)

# HTML reference documentation in build/docs/html: the C headers through
# Doxygen (html/c), the Python package's docstrings and the guide (docs/)
# through Sphinx.  Any warning fails the build; the output is kept in
# build/docs/docs.log.
DOCS_DIR = build/docs
QX_VERSION = $(shell sed -n 's/^project.qx VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

docs: python
	@rm -rf $(DOCS_DIR)/html; mkdir -p $(DOCS_DIR)/html/c
	$(call logged,$(DOCS_DIR)/docs.log,QX_VERSION=$(QX_VERSION) QX_DOCS_C=$(DOCS_DIR)/html/c \
	  doxygen docs/Doxyfile && QX_PYTHON_DIR=$(CURDIR)/python PYTHONDONTWRITEBYTECODE=1 \
	  $(PYTHON) -m sphinx -q -W --keep-going -b html docs $(DOCS_DIR)/html)
	@echo "reference documentation: $(DOCS_DIR)/html/index.html (C API: $(DOCS_DIR)/html/c/index.html)"

# The pytest suite, against the release build: the sanitizer build's
# libraries would need their runtime preloaded into Python.  pytest answers 5
# when it collected no test, which here means the suite went missing.
python-test: python
	@cd python && status=0; QX_BUILD_DIR=$(abspath $(BUILD_RELEASE)) PYTHONPATH=$(CURDIR)/python \
	  PYTHONDONTWRITEBYTECODE=1 $(PYTHON) -m pytest -q -p no:cacheprovider tests || status=$$?; \
	if [ $$status -eq 5 ]; then echo "python-test: pytest collected no tests"; fi; \
	exit $$status

# Headers, libraries with their SONAME links (in PREFIX/lib/qx), the CMake
# package, the pkg-config files and the Python package under PREFIX
# (make install PREFIX=$$HOME/qx).
INSTALL_LOG = $(BUILD_RELEASE)/install.log

install: deps
	@mkdir -p $(BUILD_RELEASE)
	@{ cmake -S . -B $(BUILD_RELEASE) -DCMAKE_BUILD_TYPE=Release -DQX_PYTHON=ON && \
	   cmake --build $(BUILD_RELEASE) -j$(JOBS) --target qx_libraries qx_python && \
	   cmake --install $(BUILD_RELEASE) --prefix $(abspath $(PREFIX)); } > $(INSTALL_LOG) 2>&1 || \
	  { tail -n 40 $(INSTALL_LOG); echo "install failed: see $(INSTALL_LOG)"; exit 1; }
	@prefix=$(abspath $(PREFIX)); site=$$(cd $$prefix && ls -d lib*/python3*/site-packages | head -n 1); \
	echo "installed the qx SDK under $$prefix:"; \
	echo "  headers         $$prefix/include/qx"; \
	echo "  libraries       $$prefix/lib/qx"; \
	echo "  pkg-config      $$prefix/lib/pkgconfig/qx.pc (PKG_CONFIG_PATH=$$prefix/lib/pkgconfig)"; \
	echo "  CMake package   $$prefix/lib/cmake/qx (CMAKE_PREFIX_PATH=$$prefix)"; \
	echo "  Python package  $$prefix/$$site/qx (PYTHONPATH=$$prefix/$$site)"

# Fails when any tracked C or C++ line is not formatted as .clang-format
# says (the whole tree was formatted once, see .git-blame-ignore-revs);
# `make format` fixes the lines of an uncommitted change.
format-check: deps
	@mkdir -p build; files=$$(git ls-files '*.c' '*.h' '*.cpp' '*.hpp'); \
	if ! clang-format --dry-run --Werror $$files 2> $(CURDIR)/build/format-check.log; then \
	  grep -E '^[^ ].*(warning|error):' $(CURDIR)/build/format-check.log | head -n 20; \
	  echo "format-check: these lines are not formatted; run 'make format' (or clang-format -i FILE)"; \
	  exit 1; \
	fi

# Formats the lines the uncommitted change touches (.clang-format); the rest
# of the tree is left as it is.
format: format-deps
	git clang-format --force --extensions c,h,cpp,hpp HEAD

# The cut tool's demo (the picture of every cut with its profile), the
# gauging demo (found circles, line and width with their values), then the
# inspection demo on the sample picture; both write into the build
# directory.  The build's own output goes to a log, shown only when it
# fails, and the inspection runs last, so the screen ends with its result
# table and the path of the annotated picture.
DEMO_LOG = $(BUILD_RELEASE)/demo-build.log

demo: deps
	@mkdir -p $(BUILD_RELEASE)
	@echo "building qxenhance, qxfilters, qxcuts, qxcoins, qxgauge, qxlocate and qxinspect (release; log in $(DEMO_LOG)) ..."
	@{ cmake -S . -B $(BUILD_RELEASE) -DCMAKE_BUILD_TYPE=Release -DQX_TESTS=OFF && \
	   cmake --build $(BUILD_RELEASE) -j$(JOBS) --target qxenhance qxfilters qxinspect qxcuts qxcoins qxgauge qxlocate; } \
	   > $(DEMO_LOG) 2>&1 || { tail -n 40 $(DEMO_LOG); echo "build failed: see $(DEMO_LOG)"; exit 1; }
	@echo
	@mkdir -p $(BUILD_RELEASE)/enhance
	@cd $(BUILD_RELEASE) && ./bin/qxenhance $(CURDIR)/examples/parts.png enhance
	@echo
	@cd $(BUILD_RELEASE) && ./bin/qxfilters
	@echo
	@cd $(BUILD_RELEASE) && ./bin/qxcuts
	@echo
	@cd $(BUILD_RELEASE) && ./bin/qxcoins
	@echo
	@cd $(BUILD_RELEASE) && ./bin/qxgauge
	@echo
	@cd $(BUILD_RELEASE) && ./bin/qxlocate
	@echo
	@cd $(BUILD_RELEASE) && ./bin/qxinspect

bench: bench-deps
	cmake -S . -B $(BUILD_RELEASE) -DCMAKE_BUILD_TYPE=Release -DQX_TESTS=OFF -DQX_BENCH=ON -DQX_PYTHON=ON
	cmake --build $(BUILD_RELEASE) -j$(JOBS)
	@for b in $(BUILD_RELEASE)/bin/bench_*; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf build
