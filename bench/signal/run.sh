#!/usr/bin/env bash
# Wavelet synthesis throughput on a 2048 x 2048 plane, in samples per second,
# for the codec's in-place streaming paths and a plain separable synthesis.
# Medians of five runs, since other work on the machine moves single runs.
#   run.sh BUILD_DIR SHARED_DIR
set -euo pipefail
build=$1
"$build/bin/signal_synthesis_bench" --benchmark_min_time=0.5 --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true
