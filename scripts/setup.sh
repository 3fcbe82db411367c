# Shared by run.sh and test.sh: installs the Debian packages that are missing, then configures
# and builds into build/ (test.sh) or build/editor/ (run.sh). Sourced, not run.

HF_PACKAGES="qt6-base-dev libqt6opengl6-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0 xvfb xauth
googletest libgtest-dev libbenchmark-dev ninja-build cmake g++"

hf_missing_packages() {
    local missing=""
    for p in $HF_PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing="$missing $p"
    done
    echo "$missing"
}

hf_install_packages() {
    local missing
    missing=$(hf_missing_packages)
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Hullforge needs these Debian packages. Install them with:"
        echo "  sudo apt-get install -y$missing"
        exit 1
    fi
    echo "Installing:$missing"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
}

# hf_build [TARGET...]: configures build/ and builds the targets named, or every target.
hf_build() {
    cmake -S "$HF_ROOT" -B "$HF_ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$HF_ROOT/build" -j "$(nproc)" ${1:+--target "$@"}
}

# hf_build_editor TARGET...: configures build/editor/ and builds the targets named there: the
# code of build/ without its debug information, which takes most of the editor's compile time.
# A build of its own, so that neither build makes the other compile everything again.
hf_build_editor() {
    cmake -S "$HF_ROOT" -B "$HF_ROOT/build/editor" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DHF_DEBUG_INFO=OFF >/dev/null
    cmake --build "$HF_ROOT/build/editor" -j "$(nproc)" --target "$@"
}
