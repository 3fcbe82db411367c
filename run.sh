#!/usr/bin/env bash
# Installs what is missing, builds, and opens the editor (on FILE, or on the sample ship).
set -euo pipefail
HF_ROOT=$(cd "$(dirname "$0")" && pwd)
. "$HF_ROOT/scripts/setup.sh"
hf_install_packages
hf_build
if [ $# -gt 0 ]; then
    exec "$HF_ROOT/build/hullforge" "$@"
fi
sample="$HF_ROOT/build/samples/sample.peo"
# The samples are made once: a user's edits to them survive the next run.
if [ ! -f "$sample" ]; then
    mkdir -p "$HF_ROOT/build/samples"
    "$HF_ROOT/build/make_sample_ship" "$HF_ROOT/build/samples" >/dev/null
    "$HF_ROOT/build/make_sample_textures" "$HF_ROOT/build/samples" >/dev/null
fi
if [ -f "$sample" ]; then
    exec "$HF_ROOT/build/hullforge" "$sample"
fi
exec "$HF_ROOT/build/hullforge"
