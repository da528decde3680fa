#!/usr/bin/env bash
# The code's norms: every source file as .clang-format lays it out, and no
# finding of the checks in .clang-tidy. CI runs it after the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh lint

# Other versions lay code out differently; the tree is kept as version 14 does.
clang-format --version | grep -q 'version 14\.' || { echo "lint: needs clang-format 14 (Debian 12)"; exit 2; }
if ! git ls-files -z '*.h' '*.cpp' | xargs -0 -P"$(nproc)" -n 40 clang-format --dry-run --Werror; then
  echo "lint: the files above are not laid out as .clang-format says; fix with"
  echo "  git ls-files '*.h' '*.cpp' | xargs clang-format -i"
  exit 1
fi
echo "lint: layout as .clang-format says"

# clang-tidy reads the compile commands of a configured (not built) tree.
cmake -S . -B build/tidy -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKVR_BUILD_TESTS=ON >/dev/null
if ! run-clang-tidy -p build/tidy -j"$(nproc)" -quiet >build/tidy/findings.txt 2>&1; then
  grep -E 'warning:|error:' build/tidy/findings.txt | sed 's/\x1b\[[0-9;]*m//g' | sort -u
  echo "lint: clang-tidy finds the above (all of it in build/tidy/findings.txt)"
  exit 1
fi
echo "lint: no clang-tidy finding"
