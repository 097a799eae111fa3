#!/usr/bin/env bash
# Usage: run.sh BUILD_DIR SHARED_DIR. Prints sizes and speeds of our deflate
# codec and zlib's on the same planes, measured in this run, with their ratios.
set -euo pipefail
build=$1
shared=$2
exec "$build/bin/deflate_bench" "$shared"/images/*.png
