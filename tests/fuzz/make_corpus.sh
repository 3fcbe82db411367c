#!/usr/bin/env bash
# Writes the seed corpus of every fuzz target into tests/fuzz/corpus/<Target>/: every fixture
# file the core tests build (they keep a copy of each file they remove when HF_FUZZ_SEEDS names
# a folder), sorted by extension to the targets that read it, then our own sample makers' files
# and a few hand-made ones. Run after a build of hullforge_core_tests and the tools:
#   make_corpus.sh BUILD_DIR
set -euo pipefail
HF_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:?usage: make_corpus.sh BUILD_DIR}
OUT="$HF_ROOT/tests/fuzz/corpus"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# At most this many fixtures per target, the smallest first: small seeds mutate fastest.
MAX_SEEDS=${HF_MAX_SEEDS:-150}

mkdir -p "$WORK/fixtures" "$WORK/tmp"
# The run's own failures do not matter here (a test that needs a display, say): what it built
# and removed is kept either way.
HF_FUZZ_SEEDS="$WORK/fixtures" TMPDIR="$WORK/tmp" "$BUILD/hullforge_core_tests" \
    --gtest_brief=1 >/dev/null 2>&1 || true

"$BUILD/make_sample_ship" "$WORK"
"$BUILD/make_sample_textures" "$WORK"
"$BUILD/make_sample_hod" "$WORK" >/dev/null

seed() { # seed TARGET FILE...
    local target=$1
    shift
    mkdir -p "$OUT/$target"
    cp "$@" "$OUT/$target/"
}
rm -rf "$OUT"
# fixtures TARGET EXTENSION...: the test fixtures of those extensions, the smallest first.
fixtures() {
    local target=$1 ext
    shift
    mkdir -p "$OUT/$target"
    for ext in "$@"; do
        find "$WORK/fixtures" -maxdepth 1 -type f -name "*.$ext" -printf '%s %p\n'
    done | sort -n | head -n "$MAX_SEEDS" | cut -d' ' -f2- | while read -r file; do
        cp "$file" "$OUT/$target/"
    done
}
for target in PeoReaderFuzz WholeRoadFuzz MaterialReaderFuzz PeoImportFuzz PeoRepairFuzz \
    MatrixPatchFuzz; do
    fixtures "$target" peo geo
done
fixtures HodReaderFuzz hod
fixtures EngineFileFuzz obj
fixtures ObjReaderFuzz obj
fixtures MtlReaderFuzz mtl
for target in LifFileFuzz ThumbDecoderFuzz LifRepairFuzz LifHeaderEditsFuzz; do
    fixtures "$target" lif
done
fixtures MadFileFuzz mad
fixtures MexFileFuzz mex
fixtures ShpFileFuzz shp
fixtures LodListFuzz lod
fixtures SmdSequenceFuzz smd
fixtures DdsTextureFuzz dds
fixtures PaletteBlockFuzz pal
for target in PeoReaderFuzz WholeRoadFuzz MaterialReaderFuzz PeoImportFuzz PeoRepairFuzz; do
    seed "$target" "$WORK/sample.peo" "$WORK/sample_1026.peo"
done
seed HodReaderFuzz "$WORK/sample.hod"
seed EngineFileFuzz "$WORK/ETSH1.obj" "$WORK/BURN1.obj"
for target in LifFileFuzz ThumbDecoderFuzz LifRepairFuzz; do
    seed "$target" "$WORK/sample_hull.LiF"
done
seed MadFileFuzz "$WORK/sample.mad"
seed MatrixPatchFuzz "$WORK/sample.peo" "$WORK/sample_1026.peo"
seed LifHeaderEditsFuzz "$WORK/sample_hull.LiF"
seed MexFileFuzz "$WORK/sample.mex" "$WORK/sample_1026.mex"
seed ShpFileFuzz "$WORK/sample.shp"
mkdir -p "$OUT/PaletteBlockFuzz"
# A block of three entries: the count, then red, green, blue and a reserved byte each.
printf '\003\000\000\000\377\000\000\000\000\377\000\000\020\040\060\000' \
    >"$OUT/PaletteBlockFuzz/three_entries.pal"
mkdir -p "$OUT/ObjReaderFuzz" "$OUT/MtlReaderFuzz"
printf 'mtllib hull.mtl\no hull\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\nusemtl paint\nf 1/1/1 2/2/1 3/3/1\nf 1 3 4\ng turret\nf -1 -2 -3\n' \
    >"$OUT/ObjReaderFuzz/tetrahedron.obj"
printf 'newmtl paint\nKa 0.1 0.1 0.1\nKd 0.8 0.2 0.2\nKs 1 1 1\nNs 20\nmap_Kd hull.bmp\n\nnewmtl plain\nKd 0.5 0.5 0.5\n' \
    >"$OUT/MtlReaderFuzz/two_materials.mtl"

mkdir -p "$OUT/LodListFuzz"
printf 'NUMBER_OF_LODS 3\r\npMeshFile  lods\\ship_l1.peo\r\npMeshFile lods\\ship_l2.geo\r\npMeshFile ship.peo\r\n' \
    >"$OUT/LodListFuzz/three_lods.lod"
printf 'pMeshFile ship.peo\npmeshfile other.peo\npMeshFile\npMeshFile\tlods\\missing.geo\npMeshFile x\npMeshFile ..\\ship.peo\n' \
    >"$OUT/LodListFuzz/odd_lines.lod"
mkdir -p "$OUT/SmdSequenceFuzz"
printf 'version 1\nnodes\n  0 "root" -1\n  1 "Turret" 0\n  2 "Barrel" 1\nend\nskeleton\ntime 0\n  0 0 0 0 0 0 0\n  1 1.5 -2 3 0.5 0 0\n  2 0,1 2 0.1 0.2 0.3\ntime 1\n  0 1 0 0 0 0 0\n  1 1.5 -2 3 0 0 2.0\n  2\t0\t1\t2\t0.1\t1.5707964\t0\nend\ntriangles\nend\n' \
    >"$OUT/SmdSequenceFuzz/turret.smd"

# A DDS file of a 32 x 16 image with its three levels of at least 16 pixels: "DDS ", the
# 124-byte header (height at 12, width at 16, level count at 28), then the levels' blocks.
mkdir -p "$OUT/DdsTextureFuzz"
{
    printf 'DDS \174\000\000\000\007\020\010\000\020\000\000\000\040\000\000\000'
    head -c 8 /dev/zero
    printf '\003\000\000\000'
    head -c 96 /dev/zero
    head -c $((512 + 128 + 32)) /dev/zero | tr '\000' '\125'
} >"$OUT/DdsTextureFuzz/three_levels.dds"

# The stored preferences: a kind byte per name in store order (1 text, 3 number), then a length
# byte and the text, or four bytes of the number.
mkdir -p "$OUT/PrefsReaderFuzz"
prefs_text() { printf '\001'; printf "\\$(printf '%03o' "${#1}")"; printf '%s' "$1"; }
{
    prefs_text "0 128 255"
    prefs_text "255 255 0"
    for value in 1 0 1 1 3 0; do prefs_text "$value"; done
    prefs_text "/home/modder/ships"
    prefs_text "3"
    prefs_text "255 0 0"
    prefs_text "1"
    prefs_text "0"
    prefs_text "0 0 0"
    printf '\003\002\004\000\000'
    prefs_text "1"
    prefs_text "0"
} >"$OUT/PrefsReaderFuzz/stored_values.bin"
printf '\000\002\005hello\004\003ab\001\377' >"$OUT/PrefsReaderFuzz/odd_kinds.bin"
