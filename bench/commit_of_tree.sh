#!/bin/sh
# The commit of the checked-out tree, for the benchmarks' tables: its short hash, and "with
# uncommitted changes" when a tracked file but bench/RESULTS.md differs from it.
cd "$(dirname "$0")/.."
commit=$(git rev-parse --short HEAD 2>/dev/null) || { echo "an unknown commit"; exit 0; }
if [ -n "$(git status --porcelain --untracked-files=no -- . ':!bench/RESULTS.md' 2>/dev/null)" ]; then
  commit="$commit with uncommitted changes"
fi
echo "$commit"
