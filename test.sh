#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under a virtual X display with the
# OpenGL tests required. The exit status is ctest's.
set -euo pipefail
HF_ROOT=$(cd "$(dirname "$0")" && pwd)
. "$HF_ROOT/scripts/setup.sh"
hf_install_packages
hf_build
cd "$HF_ROOT/build"
export REQUIRE_GL=1
exec xvfb-run -a -s "-screen 0 1600x1200x24" ctest --output-on-failure -j "$(nproc)"
