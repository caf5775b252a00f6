#!/usr/bin/env bash
# The main job, run by `make demo` after the Release build: see the README.
set -euo pipefail
build=${1:-build/release}
"$build/apps/corvel-hello/corvel-hello"
