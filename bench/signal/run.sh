#!/usr/bin/env bash
# Wavelet synthesis throughput on a 2048 x 2048 plane, in samples per second,
# and analysis throughput on a 2048 x 2048 tile-component fed row by row, in
# rows per second with the memory held, each for the codec's streaming paths
# and a plain separable transform. Medians of five runs, since other work on
# the machine moves single runs.
#   run.sh BUILD_DIR SHARED_DIR
set -euo pipefail
build=$1
for bench in signal_synthesis_bench signal_analysis_bench; do
  "$build/bin/$bench" --benchmark_min_time=0.5 --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true
done
