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
echo "jp2codec encodes image files through the codec's C interface, and OpenJPEG decodes what it wrote:"
images=$(cd "$here/../shared/images" && pwd)
mkdir -p "$out"
encoded=0
# encode_and_check NAME [OPTIONS...]: kodak.png to NAME, then OpenJPEG decodes it.
encode_and_check() {
  local name=$1
  shift
  echo "\$ jp2codec encode kodak.png $name${*:+ $*}"
  if ! "$build/bin/jp2codec" encode "$images/kodak.png" "$out/$name" "$@"; then
    echo "  (the encoder refused; nothing was written)"
    return
  fi
  encoded=$((encoded + 1))
  echo "  $(stat -c %s "$out/$name") bytes (the PNG has $(stat -c %s "$images/kodak.png"))"
  echo "\$ opj_decompress -i $name -o ${name%.*}-opj.png"
  if opj_decompress -i "$out/$name" -o "$out/${name%.*}-opj.png" >/dev/null 2>&1; then
    local psnr
    psnr=$(/usr/bin/compare -metric PSNR "$images/kodak.png" "$out/${name%.*}-opj.png" null: 2>&1 || true)
    if [ "$psnr" = inf ]; then
      echo "  identical to kodak.png, sample for sample"
    else
      echo "  PSNR against kodak.png: $psnr dB"
    fi
  else
    echo "  OpenJPEG could not decode it: that is a fault."
  fi
}
encode_and_check kodak-lossless.jp2
encode_and_check kodak-lossy.j2k --rate 20
[ "$encoded" -eq 2 ] || echo "Encoding is not complete in this build yet."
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

echo
echo "mirelle.8bi opens and saves JNG files: a JPEG image with an alpha channel kept as PNG data or as JPEG."
images=$(cd "$here/../shared/images" && pwd)
echo "A PNG with alpha to start from: coffee.png with a soft round mask (made with ImageMagick):"
/usr/bin/convert "$images/coffee.png" \( -size 600x400 radial-gradient:white-black \) -alpha off \
  -compose copy_opacity -composite -depth 8 "$out/coffee-alpha.png"
echo "\$ plughost convert coffee-alpha.png coffee-alpha.jng"
"$build/bin/plughost" convert "$out/coffee-alpha.png" "$out/coffee-alpha.jng"
echo "\$ plughost info coffee-alpha.jng"
"$build/bin/plughost" info "$out/coffee-alpha.jng"
echo "\$ plughost convert coffee-alpha.jng coffee-back.png"
"$build/bin/plughost" convert "$out/coffee-alpha.jng" "$out/coffee-back.png"
/usr/bin/convert "$out/coffee-alpha.png" -alpha extract "$out/alpha-before.pgm"
/usr/bin/convert "$out/coffee-back.png" -alpha extract "$out/alpha-after.pgm"
if cmp -s "$out/alpha-before.pgm" "$out/alpha-after.pgm"; then
  echo "The alpha channel came back exactly (PNG-coded alpha is lossless)."
else
  echo "The alpha channel changed on the way: that is a fault."
fi
echo "The colour is JPEG at quality 75; ImageMagick measures it against the original:"
echo "  PSNR $(/usr/bin/compare -metric PSNR -alpha off "$out/coffee-alpha.png" "$out/coffee-back.png" null: 2>&1) dB"
echo
echo "The options of the plug-in's dialog on the command line: image quality 40, alpha as JPEG at 30:"
echo "\$ plughost convert coffee-alpha.png coffee-small.jng --jng-quality 40 --jng-alpha jpeg --jng-alpha-quality 30"
"$build/bin/plughost" convert "$out/coffee-alpha.png" "$out/coffee-small.jng" \
  --jng-quality 40 --jng-alpha jpeg --jng-alpha-quality 30
echo "coffee-alpha.jng: $(stat -c %s "$out/coffee-alpha.jng") bytes; coffee-small.jng: $(stat -c %s "$out/coffee-small.jng") bytes"
echo "\$ plughost convert camera.png camera.jng   (grey, no alpha)"
"$build/bin/plughost" convert "$images/camera.png" "$out/camera.jng"
echo "ImageMagick opens our files too:"
/usr/bin/identify "$out/coffee-alpha.jng" "$out/coffee-small.jng" "$out/camera.jng"
echo
echo "\$ plughost about mirelle"
"$build/bin/plughost" about mirelle
echo
echo "A JNG file cut short inside a chunk: the plug-in's result, exit status 1, nothing written:"
head -c 20000 "$out/coffee-alpha.jng" > "$out/cut.jng"
echo "\$ plughost convert cut.jng cut.png"
status=0
"$build/bin/plughost" convert "$out/cut.jng" "$out/cut.png" || status=$?
echo "exit status $status; cut.png written: $([ -e "$out/cut.png" ] && echo yes || echo no)"

echo
echo "corvane.8bi saves JPEG 2000. plughost hands it the save options as the scripting descriptor an"
echo "editor plays back, and prints the descriptor the plug-in recorded:"
echo "\$ plughost convert kodak.png kodak-lossless.jp2 --j2k-lossless"
"$build/bin/plughost" convert "$images/kodak.png" "$out/kodak-lossless.jp2" --j2k-lossless
echo "\$ plughost convert kodak.png kodak-rate20.jp2 --j2k-rate 20 --verbose"
"$build/bin/plughost" --verbose convert "$images/kodak.png" "$out/kodak-rate20.jp2" --j2k-rate 20
echo "kodak.png samples: $((2048 * 1556 * 3)) bytes; kodak-lossless.jp2: $(stat -c %s "$out/kodak-lossless.jp2") bytes;" \
  "kodak-rate20.jp2: $(stat -c %s "$out/kodak-rate20.jp2") bytes (target $(((2048 * 1556 * 3 + 19) / 20)))"
opj_decompress -i "$out/kodak-lossless.jp2" -o "$out/kodak-lossless.png" >/dev/null
differing=$(/usr/bin/compare -metric AE "$images/kodak.png" "$out/kodak-lossless.png" null: 2>&1 || true)
echo "OpenJPEG decodes kodak-lossless.jp2 to kodak.png with $differing pixels differing."
echo "\$ plughost convert camera.png camera-q60.j2k --descriptor jkmO=jelY,jkqU=60   (a bare codestream)"
"$build/bin/plughost" convert "$images/camera.png" "$out/camera-q60.j2k" --descriptor jkmO=jelY,jkqU=60
echo "The options dialog with its preview, played without a window: quality 30, the preview switched"
echo "on and dragged; the preview area's picture is written as a PNG:"
echo "\$ plughost convert kodak.png kodak-q30.jp2 --dialog 'click 107; type 1097 30; click 1041; drag 1057 -700 -600' --preview kodak-preview.png"
"$build/bin/plughost" convert "$images/kodak.png" "$out/kodak-q30.jp2" \
  --dialog 'click 107; type 1097 30; click 1041; drag 1057 -700 -600' --preview "$out/kodak-preview.png"
/usr/bin/identify "$out/kodak-preview.png"
echo "A scripted step that says \"Lossy\" without a value cannot be played silently: result 105, nothing written:"
echo "\$ plughost convert camera.png camera-open.jp2 --descriptor jkmO=jelY --play silent"
"$build/bin/plughost" convert "$images/camera.png" "$out/camera-open.jp2" --descriptor jkmO=jelY --play silent || true
echo "camera-open.jp2 written: $([ -e "$out/camera-open.jp2" ] && echo yes || echo no)"
