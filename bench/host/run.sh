#!/usr/bin/env bash
# Speed of plughost itself, in the same run as its peers, on 4096 x 4096
# images made from the sample images (kept under BUILD_DIR/bench-host):
#   - an RGBA JNG (written by plughost through mirelle) to PPM, against
#     ImageMagick's /usr/bin/convert;
#   - a JPEG 2000 codestream (opj_compress, lossless) to PPM, against
#     jp2codec decode, which drives the same codec without a host.
# Each figure is the median of RUNS runs, as wall-clock seconds and as
# processor seconds (user + system; steadier on a shared machine).
#   bench/host/run.sh BUILD_DIR SHARED_DIR [RUNS]
set -euo pipefail
build=$(cd "$1" && pwd) shared=$2 runs=${3:-5}
images="$build/bench-host"
mkdir -p "$images"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
plughost="$build/bin/plughost"
jp2codec="$build/bin/jp2codec"

if [ ! -s "$images/big.jng" ]; then
  /usr/bin/convert "$shared/images/wood.png" -resize '4096x4096!' \( +clone -colorspace gray \) -alpha off \
    -compose copy_opacity -composite "$images/big_rgba.png"
  "$plughost" convert "$images/big_rgba.png" "$images/big.jng" >/dev/null
fi
if [ ! -s "$images/big.j2k" ]; then
  /usr/bin/convert "$shared/images/kodak.png" -resize '4096x4096!' "$images/big_rgb.png"
  opj_compress -i "$images/big_rgb.png" -o "$images/big.j2k" >/dev/null
fi

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Prints "wall_seconds processor_seconds" for the median of $runs runs of a command.
measure() {
  local walls=() cpus=()
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %U %S" -o "$work/time" "$@" >/dev/null 2>&1
    read -r wall user system < "$work/time"
    walls+=("$wall")
    cpus+=("$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')")
  done
  echo "$(printf '%s\n' "${walls[@]}" | median) $(printf '%s\n' "${cpus[@]}" | median)"
}

printf '%-14s %-22s %9s %9s %9s %9s %11s %11s\n' task peer "ours s" "peer s" "ours cpu" "peer cpu" "peer/ours" "cpu ratio"
report() {
  awk -v t="$1" -v p="$2" -v ow="$3" -v oc="$4" -v pw="$5" -v pc="$6" 'BEGIN {
    printf "%-14s %-22s %8.3fs %8.3fs %8.3fs %8.3fs %11.2f %11.2f\n", t, p, ow, pw, oc, pc, pw / ow, pc / oc }'
}

read -r oursWall oursCpu < <(measure "$plughost" convert "$images/big.jng" "$work/ours.ppm")
read -r peerWall peerCpu < <(measure /usr/bin/convert "$images/big.jng" "$work/peer.ppm")
report "JNG -> PPM" "ImageMagick convert" "$oursWall" "$oursCpu" "$peerWall" "$peerCpu"

read -r oursWall oursCpu < <(measure "$plughost" convert "$images/big.j2k" "$work/ours.ppm")
read -r peerWall peerCpu < <(measure "$jp2codec" decode "$images/big.j2k" "$work/peer.ppm")
report "J2K -> PPM" "jp2codec decode" "$oursWall" "$oursCpu" "$peerWall" "$peerCpu"
echo "targets: JNG -> PPM peer/ours at least 2; J2K -> PPM peer/ours at least 0.91 (within 10%)"
