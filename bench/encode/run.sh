#!/usr/bin/env bash
# Encoding speed, peak memory, sizes and quality of `jp2codec encode` against
# opj_compress and grk_compress, each on one thread, run in turn in the same
# rounds, all reading the same PPM: kodak and wood lossless and at 1:20; then every shared
# image's lossless size against opj_compress's defaults, and PSNR at the size
# opj_compress -I gives at 1:10, 1:20 and 1:50.
#   bench/encode/run.sh BUILD_DIR SHARED_DIR [RUNS]
set -euo pipefail
build=$1 shared=$2 runs=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jp2codec="$build/bin/jp2codec"

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Runs the three encoders in turn, $runs rounds, so that each sees the same
# load of a shared machine; prints "seconds peak_kilobytes" of each, the
# medians of its runs, on one line. Arguments: three commands as strings.
measureInTurn() {
  local -a times=("" "" "") peaks=("" "" "")
  for _ in $(seq "$runs"); do
    for tool in 0 1 2; do
      local command=("$1" "$2" "$3")
      /usr/bin/time -f "%e %M" -o "$work/time" bash -c "${command[$tool]}" >/dev/null 2>&1
      read -r seconds peak < "$work/time"
      times[$tool]+="$seconds "
      peaks[$tool]+="$peak "
    done
  done
  for tool in 0 1 2; do
    printf '%s %s ' "$(tr ' ' '\n' <<< "${times[$tool]}" | grep . | median)" \
      "$(tr ' ' '\n' <<< "${peaks[$tool]}" | grep . | median)"
  done
  echo
}

size() { stat -c %s "$1"; }

# The samples every encoder reads: PNG readers differ (opj_compress's changes
# the samples of some files), a PPM or PGM is read alike by all.
portable() {
  local png=$1 base
  base="$work/$(basename "$png" .png)"
  if [ "$(/usr/bin/identify -format %[channels] "$png" 2>/dev/null)" = gray ]; then
    /usr/bin/convert "$png" -depth 8 "$base.pgm" 2>/dev/null && echo "$base.pgm"
  else
    /usr/bin/convert "$png" -depth 8 "$base.ppm" 2>/dev/null && echo "$base.ppm"
  fi
}

# PSNR of a codestream's decoding by opj_decompress against the source.
quality() {
  local extension=${2##*.}
  opj_decompress -threads 1 -i "$1" -o "$work/check.$extension" >/dev/null 2>&1
  /usr/bin/compare -metric PSNR "$2" "$work/check.$extension" null: 2>&1 | awk '{ print ($1 == "inf") ? 999 : $1 }'
  rm -f "$work/check.$extension"
}

printf '%-6s %-9s %8s %8s %8s %8s %8s %8s %8s %8s %9s %9s %9s %7s %7s %7s\n' file coding ours opj grk \
  "opj/ours" "grk/ours" "ours MiB" "opj MiB" "grk MiB" "ours B" "opj B" "grk B" "ours dB" "opj dB" "grk dB"
for image in kodak wood; do
  source=$(portable "$shared/images/$image.png")
  for coding in lossless lossy20; do
    ours="" peers=""
    if [ "$coding" = lossy20 ]; then ours="--lossy --rate 20" peers="-I -r 20"; fi
    read -r t1 m1 t2 m2 t3 m3 < <(measureInTurn \
      "'$jp2codec' encode '$source' '$work/ours.j2k' $ours" \
      "opj_compress -threads 1 -i '$source' -o '$work/opj.j2k' $peers" \
      "grk_compress -H 1 -i '$source' -o '$work/grk.j2k' $peers")
    q1=$(quality "$work/ours.j2k" "$source") q2=$(quality "$work/opj.j2k" "$source") q3=$(quality "$work/grk.j2k" "$source")
    awk -v f="$image" -v c="$coding" -v t1="$t1" -v t2="$t2" -v t3="$t3" -v m1="$m1" -v m2="$m2" -v m3="$m3" \
        -v s1="$(size "$work/ours.j2k")" -v s2="$(size "$work/opj.j2k")" -v s3="$(size "$work/grk.j2k")" \
        -v q1="$q1" -v q2="$q2" -v q3="$q3" 'BEGIN {
      printf "%-6s %-9s %7.2fs %7.2fs %7.2fs %8.2f %8.2f %8.1f %8.1f %8.1f %9d %9d %9d %7.2f %7.2f %7.2f\n",
        f, c, t1, t2, t3, t2 / t1, t3 / t1, m1 / 1024, m2 / 1024, m3 / 1024, s1, s2, s3, q1, q2, q3 }'
  done
done

echo
echo "lossless size against opj_compress's defaults (target: at most 1% larger)"
for png in "$shared"/images/*.png; do
  source=$(portable "$png")
  "$jp2codec" encode "$source" "$work/ours.j2k"
  opj_compress -i "$source" -o "$work/opj.j2k" >/dev/null 2>&1
  awk -v f="$(basename "$png")" -v o="$(size "$work/ours.j2k")" -v p="$(size "$work/opj.j2k")" \
    'BEGIN { printf "%-14s ours %9d  opj %9d  ours/opj %.4f\n", f, o, p, o / p }'
done

echo
echo "PSNR at the size of opj_compress -I (target: within 0.3 dB)"
for image in kodak wood; do
  source=$(portable "$shared/images/$image.png")
  for ratio in 10 20 50; do
    opj_compress -i "$source" -o "$work/opj.j2k" -I -r "$ratio" >/dev/null 2>&1
    bytes=$(size "$work/opj.j2k")
    "$jp2codec" encode "$source" "$work/ours.j2k" --lossy --size "$bytes"
    awk -v f="$image" -v r="$ratio" -v b="$bytes" -v s="$(size "$work/ours.j2k")" \
        -v o="$(quality "$work/ours.j2k" "$source")" -v p="$(quality "$work/opj.j2k" "$source")" \
      'BEGIN { printf "%-6s 1:%-3d opj %9d B %6.2f dB  ours %9d B %6.2f dB  difference %+.2f dB\n", f, r, b, p, s, o, o - p }'
  done
done
