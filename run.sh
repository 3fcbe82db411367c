#!/usr/bin/env bash
# Installs what is missing, builds, and opens the editor (on FILE, or on the sample ship).
set -euo pipefail
HF_ROOT=$(cd "$(dirname "$0")" && pwd)
. "$HF_ROOT/scripts/setup.sh"
hf_install_packages
# The editor and the sample makers only, without debug information: tests, benchmarks and
# fuzz drivers are test.sh's.
hf_build_editor hullforge make_sample_ship make_sample_textures make_sample_hod
editor="$HF_ROOT/build/editor"
if [ $# -gt 0 ]; then
    exec "$editor/hullforge" "$@"
fi
samples="$HF_ROOT/build/samples"
# The samples are made once: a user's edits to them survive the next run.
if [ ! -f "$samples/sample.peo" ]; then
    mkdir -p "$samples"
    "$editor/make_sample_ship" "$samples" >/dev/null
    "$editor/make_sample_textures" "$samples" >/dev/null
    "$editor/make_sample_hod" "$samples" >/dev/null
fi
# The sample opens through its ship-data file, as a modder opens a ship; its geometry file
# alone still opens when the ship-data file is missing.
for sample in "$samples/sample.shp" "$samples/sample.peo"; do
    if [ -f "$sample" ]; then
        exec "$editor/hullforge" "$sample"
    fi
done
exec "$editor/hullforge"
