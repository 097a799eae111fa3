#!/usr/bin/env bash
# Decoding speed and peak memory of jp2codec against OpenJPEG and Grok, each on
# one thread, on the same files in the same run. Files are coded by opj_compress:
# lossless, and lossy at 1:20.
#   bench/decode/run.sh BUILD_DIR SHARED_DIR [RUNS]
set -euo pipefail
build=$1 shared=$2 runs=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jp2codec="$build/bin/jp2codec"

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

printf '%-16s %-10s %10s %10s %10s %9s %9s %12s %12s %12s\n' file coding jp2codec opj grk "opj/ours" "grk/ours" \
  "ours MiB" "opj MiB" "grk MiB"
for image in kodak wood; do
  for coding in lossless lossy20; do
    codestream="$work/$image-$coding.j2k"
    options=""
    [ "$coding" = lossy20 ] && options="-I -r 20"
    opj_compress -i "$shared/images/$image.png" -o "$codestream" $options >/dev/null
    read -r ours oursPeak < <(measure "$jp2codec" decode "$codestream" "$work/ours.ppm")
    read -r opj opjPeak < <(measure opj_decompress -threads 1 -i "$codestream" -o "$work/opj.ppm")
    read -r grk grkPeak < <(measure grk_decompress -H 1 -i "$codestream" -o "$work/grk.ppm")
    awk -v f="$image" -v c="$coding" -v o="$ours" -v p="$opj" -v g="$grk" -v om="$oursPeak" -v pm="$opjPeak" \
        -v gm="$grkPeak" 'BEGIN { printf "%-16s %-10s %9.3fs %9.3fs %9.3fs %9.2f %9.2f %12.1f %12.1f %12.1f\n",
        f, c, o, p, g, p / o, g / o, om / 1024, pm / 1024, gm / 1024 }'
  done
done
