#!/usr/bin/env bash
# Shows what the tools can do so far on the sample files.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")/.." && pwd)
conformance="$here/../shared/conformance/input"

echo "jp2codec describes JPEG 2000 files through the codec's C interface:"
for file in p0_01.j2k file1.jp2 b3_mono.j2c; do
  echo
  echo "\$ jp2codec info $file"
  "$build/bin/jp2codec" info "$conformance/$file" | head -n 16
done
echo
echo "A file with unsupported features is refused with a clear status:"
echo "\$ jp2codec info p0_03.j2k"
"$build/bin/jp2codec" info "$conformance/p0_03.j2k" || true
