#!/usr/bin/env bash
# Writes the seed corpus of every engine fuzz target into OUT/<target>/: a few inputs of each
# shape the reader takes, so that fuzzing starts from the paths a user reaches.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?usage: make_seeds.sh OUT}
make_net="$here/../../tools/make_net.py"
mkdir -p "$out"/{fen,position,net_load,net_compressed,uci_loop}_fuzz
seeds_tmp=$(mktemp -d)
trap 'rm -rf "$seeds_tmp"' EXIT

start='xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX w R2A2C2P5N2B2r2a2c2p5n2b2 0 1'
fens=(
  "$start"
  'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - 0 1'
  '3k5/3R5/3R5/9/9/9/9/9/9/4K4 b - 0 1'
  '3k5/9/c8/9/9/R8/9/9/9/4K4 w - 0 1'
  'x3k4/9/9/9/9/9/9/9/9/4K4 b r1 12 40'
)
i=0
for fen in "${fens[@]}"; do
  printf '%s' "$fen" >"$out/fen_fuzz/$i"
  printf 'fen %s moves a0a1' "$fen" >"$out/position_fuzz/fen$i"
  i=$((i + 1))
done
printf 'startpos' >"$out/position_fuzz/start"
printf 'startpos moves b2e2C h9g7n e2e6 c6c5p e0e1 a9a7r' >"$out/position_fuzz/moves"
printf 'startpos moves a0a1Rx b0c2' >"$out/position_fuzz/history"

# Small inputs keep the runs fast: a mostly-zero net of the narrowest width packs into 2 KB and
# decodes to the smallest image there is; raw images are cut to the header, which the loader reads
# first.
python3 "$make_net" material "$seeds_tmp/material" --width 32 >/dev/null
python3 "$make_net" material "$seeds_tmp/material_v3" --width 32 --version 3 --l1 32 --sq2 >/dev/null
python3 "$make_net" compress Z "$seeds_tmp/material" "$out/net_compressed_fuzz/v1" >/dev/null
python3 "$make_net" compress Z "$seeds_tmp/material_v3" "$out/net_compressed_fuzz/v3" >/dev/null
cp "$out/net_compressed_fuzz/v1" "$out/net_load_fuzz/compressed"
head -c 64 "$seeds_tmp/material" >"$out/net_load_fuzz/header_v1"
head -c 64 "$seeds_tmp/material_v3" >"$out/net_load_fuzz/header_v3"
printf 'JQQNNZ01' >"$out/net_compressed_fuzz/magic"

printf 'uci\nisready\nucinewgame\nposition startpos moves h2e2 h9g7\ngo depth 3\nd\nmoves\nquit\n' \
  >"$out/uci_loop_fuzz/game"
printf 'setoption name ChaseRule value none\nsetoption name Clear Hash\nposition fen %s\ngo wtime 100 btime 100 winc 10 binc 10 movestogo 5\nponderhit\nstop\n' \
  "${fens[1]}" >"$out/uci_loop_fuzz/options"
printf 'position startpos\ngo searchmoves b2e2 h2e2\ngo mate 2\ngo movetime 1\neval\nqnneval\nsee b2b9\ndualstats\ndualeval\nfoo\n' \
  >"$out/uci_loop_fuzz/tools"
