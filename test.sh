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
# A test whose process cannot reach the virtual display (seen on a loaded machine) runs once
# more; a test that fails twice fails the run.
exec xvfb-run -a -s "-screen 0 1600x1200x24" ctest --output-on-failure --repeat until-pass:2 -j "$(nproc)"
