#!/usr/bin/env bash
# Writes the seed corpus of every fuzz target into tests/fuzz/corpus/<Target>/ from our own
# sample makers and a few hand-made LOD lists. Run after a build: make_corpus.sh BUILD_DIR
set -euo pipefail
HF_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:?usage: make_corpus.sh BUILD_DIR}
OUT="$HF_ROOT/tests/fuzz/corpus"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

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
for target in PeoReaderFuzz WholeRoadFuzz MaterialReaderFuzz PeoImportFuzz PeoRepairFuzz; do
    seed "$target" "$WORK/sample.peo" "$WORK/sample_1026.peo"
done
seed HodReaderFuzz "$WORK/sample.hod"
seed EngineFileFuzz "$WORK/ETSH1.obj" "$WORK/BURN1.obj"
for target in LifFileFuzz ThumbDecoderFuzz LifRepairFuzz; do
    seed "$target" "$WORK/sample_hull.LiF"
done
seed MadFileFuzz "$WORK/sample.mad"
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
