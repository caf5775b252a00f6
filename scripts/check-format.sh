#!/usr/bin/env bash
# Fails, listing the files, when a tracked C or C++ source does not follow
# .clang-format. It checks only; `clang-format -i FILE` rewrites one.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t sources < <(git ls-files '*.c' '*.cpp' '*.h' '*.hpp')
unformatted=()
for f in "${sources[@]}"; do
  if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then
    unformatted+=("$f")
  fi
done

if [ ${#unformatted[@]} -ne 0 ]; then
  echo "check-format: ${#unformatted[@]} file(s) do not follow .clang-format:" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "check-format: run 'clang-format -i' on them" >&2
  exit 1
fi
echo "check-format: ${#sources[@]} files follow .clang-format"
