#!/usr/bin/env bash
# Runs every benchmark folder's run.sh with the build folder and the shared folder.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
shared=$(cd "$here/../../shared" && pwd)
for script in "$here"/*/run.sh; do
  [ -x "$script" ] || continue
  echo "== $(basename "$(dirname "$script")")"
  "$script" "$build" "$shared"
done
