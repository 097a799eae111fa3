#!/usr/bin/env bash
# Code-block encoding and decoding throughput on kodak.png, in samples per
# second, beside the whole lossless codec of a peer on the same luma plane
# for scale (its figure covers the transform and tier 2 as well).
#   run.sh BUILD_DIR SHARED_DIR
set -euo pipefail
build=$1 shared=$2
image="$shared/images/kodak.png"
"$build/bin/entropy_block_bench" "$image" --benchmark_min_time=1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -x /usr/bin/opj_compress ] && [ -x /usr/bin/convert ]; then
  /usr/bin/convert "$image" -colorspace Gray -depth 8 "$work/luma.pgm"
  # The size is the first header line after the magic that is not a comment.
  read -r width height < <(head -c 256 "$work/luma.pgm" | tr '\0' ' ' | grep -a -v '^#' | sed -n 2p)
  best() {  # best wall time of three runs of "$@", in seconds
    local best=""
    for _ in 1 2 3; do
      local start end
      start=$(date +%s.%N); "$@" >/dev/null 2>&1; end=$(date +%s.%N)
      best=$(echo "$start $end $best" | awk '{t=$2-$1; if ($3=="" || t<$3) print t; else print $3}')
    done
    echo "$best"
  }
  enc=$(best /usr/bin/opj_compress -i "$work/luma.pgm" -o "$work/luma.j2k" -n 6 -b 64,64)
  dec=$(best /usr/bin/opj_decompress -i "$work/luma.j2k" -o "$work/back.pgm" -threads 1)
  awk -v w="$width" -v h="$height" -v e="$enc" -v d="$dec" 'BEGIN {
    printf "peer opj_compress, whole lossless codec, one thread: %.1f M samples/s\n", w*h/e/1e6;
    printf "peer opj_decompress, whole lossless codec, one thread: %.1f M samples/s\n", w*h/d/1e6 }'
fi
