#!/usr/bin/env bash
# Checks that a shared object exports exactly the given symbols.
set -euo pipefail
library=$1
shift
exported=$(nm -D --defined-only "$library" | awk '{print $3}' | sort | tr '\n' ' ')
wanted=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
if [ "$exported" != "$wanted" ]; then
  echo "$library exports: $exported"
  echo "expected:          $wanted"
  exit 1
fi
echo "$library exports exactly: $exported"
