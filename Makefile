# The README's two set-up commands: `make demo` and `make test`.
#
# Every target may be combined with the others and run with -j: each build
# folder has exactly one target that configures and builds it, and every
# build waits for the one package installation.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake
RELEASE_DIR := build/release
BENCH_DIR := build/bench
TEST_DIR := build/test
TEST_RELEASE_DIR := build/test-release
FUZZ_DIR := build/fuzz
TSAN_DIR := build/tsan
# Seconds each libFuzzer target runs in `make fuzz`.
FUZZ_SECONDS ?= 60

.PHONY: all deps demo test bench release bench-build test-build test-release-build format-check \
  fuzz fuzz-build tsan tsan-build clean

all: release

deps:
	./scripts/install-deps.sh

# With clean among the goals (`make -j clean test`), everything waits for it.
ifneq ($(filter clean,$(MAKECMDGOALS)),)
deps: clean
endif

# The programs and bundles, without tests or benchmarks.
release: deps
	$(CMAKE) -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DCORVEL_BUILD_TESTS=OFF \
	  -DCORVEL_BUILD_BENCH=OFF
	$(CMAKE) --build $(RELEASE_DIR) -j $(JOBS)

demo: release
	./scripts/demo.sh $(RELEASE_DIR)

test-build: deps
	$(CMAKE) -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DCORVEL_SANITIZE=ON -DCORVEL_WERROR=ON \
	  -DCORVEL_BUILD_BENCH=OFF
	$(CMAKE) --build $(TEST_DIR) -j $(JOBS)

# The optimised build runs the same tests: code the sanitizers' build never
# reaches (wide-vector paths, layouts that differ with optimisation) is tested
# too.
test-release-build: deps
	$(CMAKE) -S . -B $(TEST_RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DCORVEL_WERROR=ON \
	  -DCORVEL_BUILD_BENCH=OFF
	$(CMAKE) --build $(TEST_RELEASE_DIR) -j $(JOBS)

# Formatting is checked, never rewritten, by the test command.
format-check: deps
	./scripts/check-format.sh

test: format-check test-build test-release-build
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)
	cd $(TEST_RELEASE_DIR) && ctest --output-on-failure -j $(JOBS)

# Benchmarks build in a folder of their own, so `make demo` builds none and
# `make -j demo bench` never runs two builds in one folder.
bench-build: deps
	$(CMAKE) -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DCORVEL_BUILD_TESTS=OFF \
	  -DCORVEL_BUILD_BENCH=ON
	$(CMAKE) --build $(BENCH_DIR) -j $(JOBS)

bench: bench-build
	$(CMAKE) --build $(BENCH_DIR) --target run-benchmarks

# libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer),
# each run for FUZZ_SECONDS from its seed corpus under fuzz/corpus/; findings
# go to build/fuzz/artifacts/. `make test` replays the corpora in its builds.
fuzz-build: deps
	CC=clang CXX=clang++ $(CMAKE) -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCORVEL_FUZZ=ON -DCORVEL_BUILD_TESTS=OFF -DCORVEL_BUILD_BENCH=OFF
	$(CMAKE) --build $(FUZZ_DIR) --target corvel_fuzz_targets -j $(JOBS)

fuzz: fuzz-build
	./scripts/run-fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# The threaded stress tests under ThreadSanitizer (not part of `make test`).
tsan-build: deps
	$(CMAKE) -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DCORVEL_TSAN=ON -DCORVEL_WERROR=ON \
	  -DCORVEL_BUILD_BENCH=OFF
	$(CMAKE) --build $(TSAN_DIR) --target stress_standalone_tests stress_au_tests -j $(JOBS)

tsan: tsan-build
	cd $(TSAN_DIR) && ctest --output-on-failure -R '^ThreadStress\.'

clean:
	rm -rf build
