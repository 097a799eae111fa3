#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time. The seed corpus is copied into a
# scratch folder so that the checked-in seeds are never changed by the run.
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3 seconds=$4
shift 4
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
if [ -d "$seeds" ]; then
  find "$seeds" -maxdepth 1 -type f -exec cp {} "$work/corpus/" \;
fi
exec "$fuzzer" "$work/corpus" -max_total_time="$seconds" -rss_limit_mb=2048 \
  -timeout=20 -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$@"
