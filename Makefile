# The README's two set-up commands: `make demo` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake
RELEASE_DIR := build/release
TEST_DIR := build/test
TEST_RELEASE_DIR := build/test-release

.PHONY: all deps demo test bench release test-build test-release-build format-check clean

all: release

deps:
	./scripts/install-deps.sh

release:
	$(CMAKE) -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DCORVEL_BUILD_TESTS=OFF
	$(CMAKE) --build $(RELEASE_DIR) -j $(JOBS)

demo: deps release
	./scripts/demo.sh $(RELEASE_DIR)

test-build:
	$(CMAKE) -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DCORVEL_SANITIZE=ON -DCORVEL_WERROR=ON \
	  -DCORVEL_BUILD_BENCH=OFF
	$(CMAKE) --build $(TEST_DIR) -j $(JOBS)

# The optimised build runs the same tests: code the sanitizers' build never
# reaches (wide-vector paths, layouts that differ with optimisation) is tested
# too.
test-release-build:
	$(CMAKE) -S . -B $(TEST_RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DCORVEL_WERROR=ON \
	  -DCORVEL_BUILD_BENCH=OFF
	$(CMAKE) --build $(TEST_RELEASE_DIR) -j $(JOBS)

# Formatting is checked, never rewritten, by the test command.
format-check: deps
	./scripts/check-format.sh

test: deps format-check test-build test-release-build
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)
	cd $(TEST_RELEASE_DIR) && ctest --output-on-failure -j $(JOBS)

bench: deps release
	$(CMAKE) --build $(RELEASE_DIR) --target run-benchmarks

clean:
	rm -rf build
