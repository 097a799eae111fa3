#!/usr/bin/env bash
# Encoding speed, peak memory, sizes and quality of our encoder against
# OpenJPEG and Grok, each on one thread, in the same run: kodak.png and
# wood.png lossless and at 1:20; then every shared image's lossless size
# against opj_compress's defaults, and PSNR at the same size as
# opj_compress -I at 1:10, 1:20 and 1:50.
#   bench/encode/run.sh BUILD_DIR SHARED_DIR [RUNS]
set -euo pipefail
build=$1 shared=$2 runs=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Ours: the bench driver over the public interface (bench/encode/encode_bench.cpp).
encoder="$build/bin/encode_bench"

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Prints "seconds peak_kilobytes" for the median of $runs runs of a command.
measure() {
  local times=() peaks=()
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1
    read -r seconds peak < "$work/time"
    times+=("$seconds")
    peaks+=("$peak")
  done
  echo "$(printf '%s\n' "${times[@]}" | median) $(printf '%s\n' "${peaks[@]}" | median)"
}

size() { stat -c %s "$1"; }

# PSNR of a codestream's decoding (by opj_decompress) against the PNG.
quality() {
  opj_decompress -threads 1 -i "$1" -o "$work/check.ppm" >/dev/null 2>&1 || opj_decompress -threads 1 -i "$1" -o "$work/check.pgm" >/dev/null
  local decoded="$work/check.ppm"
  [ -f "$decoded" ] || decoded="$work/check.pgm"
  /usr/bin/compare -metric PSNR "$2" "$decoded" null: 2>&1 | awk '{ print ($1 == "inf") ? 999 : $1 }'
  rm -f "$work/check.ppm" "$work/check.pgm"
}


printf '%-8s %-9s %8s %8s %8s %8s %8s %8s %8s %8s %10s %10s %10s %7s %7s %7s\n' file coding ours opj grk \
  "opj/ours" "grk/ours" "ours MiB" "opj MiB" "grk MiB" "ours B" "opj B" "grk B" "ours dB" "opj dB" "grk dB"
for image in kodak wood; do
  png="$shared/images/$image.png"
  for coding in lossless lossy20; do
    ratio="" opjOptions="" grkOptions=""
    if [ "$coding" = lossy20 ]; then ratio=20 opjOptions="-I -r 20" grkOptions="-I -r 20"; fi
    read -r t1 m1 < <(measure "$encoder" "$png" "$work/ours.j2k" $ratio)
    read -r t2 m2 < <(measure opj_compress -threads 1 -i "$png" -o "$work/opj.j2k" $opjOptions)
    read -r t3 m3 < <(measure grk_compress -H 1 -i "$png" -o "$work/grk.j2k" $grkOptions)
    q1=$(quality "$work/ours.j2k" "$png") q2=$(quality "$work/opj.j2k" "$png") q3=$(quality "$work/grk.j2k" "$png")
    awk -v f="$image" -v c="$coding" -v t1="$t1" -v t2="$t2" -v t3="$t3" -v m1="$m1" -v m2="$m2" -v m3="$m3" \
        -v s1="$(size "$work/ours.j2k")" -v s2="$(size "$work/opj.j2k")" -v s3="$(size "$work/grk.j2k")" \
        -v q1="$q1" -v q2="$q2" -v q3="$q3" 'BEGIN {
      printf "%-8s %-9s %7.2fs %7.2fs %7.2fs %8.2f %8.2f %8.1f %8.1f %8.1f %10d %10d %10d %7.2f %7.2f %7.2f\n",
        f, c, t1, t2, t3, t2 / t1, t3 / t1, m1 / 1024, m2 / 1024, m3 / 1024, s1, s2, s3, q1, q2, q3 }'
  done
done

echo
echo "lossless size against opj_compress defaults (target: at most 1% larger)"
for png in "$shared"/images/*.png; do
  "$encoder" "$png" "$work/ours.j2k"
  opj_compress -i "$png" -o "$work/opj.j2k" >/dev/null
  awk -v f="$(basename "$png")" -v o="$(size "$work/ours.j2k")" -v p="$(size "$work/opj.j2k")" \
    'BEGIN { printf "%-16s ours %10d  opj %10d  ours/opj %.4f\n", f, o, p, o / p }'
done

echo
echo "PSNR at opj_compress -I's size (target: within 0.3 dB)"
for image in kodak wood; do
  png="$shared/images/$image.png"
  for ratio in 10 20 50; do
    opj_compress -i "$png" -o "$work/opj.j2k" -I -r "$ratio" >/dev/null
    bytes=$(size "$work/opj.j2k")
    "$encoder" "$png" "$work/ours.j2k" "=$bytes"
    awk -v f="$image" -v r="$ratio" -v b="$bytes" -v s="$(size "$work/ours.j2k")" \
        -v o="$(quality "$work/ours.j2k" "$png")" -v p="$(quality "$work/opj.j2k" "$png")" \
      'BEGIN { printf "%-6s 1:%-3d opj %9d B %6.2f dB  ours %9d B %6.2f dB  difference %+.2f dB\n", f, r, b, p, s, o, o - p }'
  done
done
