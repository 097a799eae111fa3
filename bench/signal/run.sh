#!/usr/bin/env bash
# Wavelet synthesis throughput on a 2048 x 2048 plane, in samples per second,
# for the codec's in-place streaming paths and a plain separable synthesis.
#   run.sh BUILD_DIR SHARED_DIR
set -euo pipefail
build=$1
"$build/bin/signal_synthesis_bench" --benchmark_min_time=1
