# Valorador BRAE: the two commands a user needs are `make run` and `make test`.
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
TSAN_BUILD := build-tsan
# Seconds each fuzz target runs: short in `make test`, as long as asked in `make fuzz`.
FUZZ_TEST_SECONDS ?= 20
FUZZ_SECONDS ?= 600
FUZZ_NAMES := xlsx_reader xlsx_sheet catalogue multipart session
CMAKE_FLAGS ?=
# Options for the program started by `make run`, e.g. ARGS="--port 5001 --no-browser".
ARGS ?=
# The Debian packages of packages.txt each target needs: `make run` only those
# that building and running need; `make test` all that the suite uses.
INSTALL_DEPS := bash tools/install-deps.sh
TEST_SETS := build tests fuzz browser package
# A folder of workbooks saved by other programs for the reader's corpus tests
# and the fuzz seeds; by default ../shared/xlsx-corpus when present. Kept in
# each tree's cache once given.
XLSX_CORPUS ?=
CORPUS_FLAG := $(if $(XLSX_CORPUS),-DBRAE_XLSX_CORPUS_DIR=$(abspath $(XLSX_CORPUS)))

.PHONY: all deps deps-test deps-bench deps-fuzz deps-package configure build run test test-release test-asan \
	test-fuzz test-tsan fuzz fuzz-build bench package format format-check clean

all: build

deps:
	@$(INSTALL_DEPS) build

deps-test:
	@$(INSTALL_DEPS) $(TEST_SETS)

deps-bench:
	@$(INSTALL_DEPS) build bench

deps-fuzz:
	@$(INSTALL_DEPS) build fuzz

deps-package:
	@$(INSTALL_DEPS) build package

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CORPUS_FLAG) $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS) --target valorador

run: build
	./$(BUILD)/valorador $(ARGS)

# The Debian package build/valorador_<version>_<arch>.deb (see packaging/).
package: deps-package build
	@cd $(BUILD) && cpack -G DEB

# The Release suite runs last, so that the run closes on CTest's summary of it.
test: format-check test-asan test-fuzz test-tsan test-release

test-release: deps-test
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DBRAE_TESTS=ON $(CORPUS_FLAG) $(CMAKE_FLAGS) > /dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The browser and package tests run in the Release tree only: a sanitized
# program is neither shipped nor driven by the browser.
test-asan: deps-test
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRAE_SANITIZE=ON -DBRAE_TESTS=ON $(CORPUS_FLAG) > /dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS) -E '^(browser|package)$$'

# The robustness suite's server tests (eight clients at once, faults, slow clients) and the
# reader's sheets, and the rows of one sheet, read at once under ThreadSanitizer, in a tree of their own that builds only
# those suites.
TSAN_RUN := TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/robustness/tsan.supp"
test-tsan: deps-test
	@cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRAE_TSAN=ON -DBRAE_TESTS=ON $(CORPUS_FLAG) > /dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target robustness_tests xlsx_tests
	@cd $(TSAN_BUILD) && $(TSAN_RUN) ./tests/xlsx_tests --gtest_filter='ParallelReading.*:HostileFiles.*:RowChunks.*'
	@cd $(TSAN_BUILD) && $(TSAN_RUN) ./tests/robustness_tests --gtest_filter='ConcurrentUse.*:Faults*:SlowClients.*'

# The fuzz targets, built with clang, libFuzzer, ASan and UBSan in their own tree.
fuzz-build: deps-fuzz
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DBRAE_FUZZ=ON -DBRAE_TESTS=OFF $(CORPUS_FLAG) > /dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_NAMES:%=%_fuzz)

test-fuzz: fuzz-build
	@bash tests/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_TEST_SECONDS) $(FUZZ_NAMES)

fuzz: fuzz-build
	@bash tests/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_NAMES)

# Every benchmark, then the speed and memory targets' summary (bench/run.sh).
# BENCH_SCRIPTS="xlsx table" runs only those bench_*.sh; BENCH_SIZES="0 12k"
# only those operators for the targets (default 0 12k 960k 3M 150MiB).
bench: deps-bench
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DBRAE_BENCH=ON > /dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@bash bench/run.sh $(BUILD)

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.hpp')

format-check: deps-test
	@clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.hpp')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(TSAN_BUILD)
