#!/usr/bin/env bash
# Shows what the tools can do so far on the sample files.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")/.." && pwd)
conformance=$(cd "$here/../shared/conformance/input" && pwd)
out="$build/demo"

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

echo
echo "plughost loads the format plug-ins and reads what their PIPLs say:"
echo "\$ plughost plugins"
"$build/bin/plughost" plugins
echo
echo "\$ plughost about corvane"
"$build/bin/plughost" about corvane
echo
echo "It asks the plug-in what a file holds; a 12-bit image is a 16-bit document that remembers 4095:"
echo "\$ plughost info file6.jp2"
"$build/bin/plughost" info "$conformance/file6.jp2"

echo
echo "It opens JPEG 2000 files through corvane.8bi and writes PNG files into $out:"
mkdir -p "$out"
for file in p0_01.j2k file1.jp2 file4.jp2 file6.jp2 a2_colr.j2c p1_05.j2k p0_08.j2k; do
  echo "\$ plughost convert $file ${file%.*}.png"
  "$build/bin/plughost" convert "$conformance/$file" "$out/${file%.*}.png" || true
done
echo
echo "A file the plug-in cannot open: its message, the result code, exit status 1, nothing written:"
echo "\$ plughost convert p0_03.j2k p0_03.png"
status=0
"$build/bin/plughost" convert "$conformance/p0_03.j2k" "$out/p0_03.png" || status=$?
echo "exit status $status; p0_03.png written: $([ -e "$out/p0_03.png" ] && echo yes || echo no)"
echo
echo "257 components are more channels than the plug-in's PIPL allows:"
echo "\$ plughost convert p0_13.j2k p0_13.png"
"$build/bin/plughost" convert "$conformance/p0_13.j2k" "$out/p0_13.png" || true
