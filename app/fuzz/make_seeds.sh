#!/usr/bin/env bash
# Writes the seed corpus of every application fuzz target into OUT/<target>/: a few inputs of each
# shape the reader takes, so that fuzzing starts from the paths a user reaches.
set -euo pipefail
out=${1:?usage: make_seeds.sh OUT}
seed() {  # target name text
  mkdir -p "$out/$1"
  printf '%s' "$3" >"$out/$1/$2"
}
seed json_reader_fuzz scheme '{"format":"tolvane-scheme","id":"generic","name":"通用","sortNum":0,"version":1,"window":{}}'
seed json_reader_fuzz numbers '[0,-1,1.5,1e-400,18446744073709551615,"\u00e9\ud83d\ude00",true,null]'
seed json_reader_fuzz nested '{"a":{"b":[[[{"c":"d"}]]]}}'
seed json_store_fuzz engines '{"engines":[{"name":"x","path":"/usr/bin/x"}],"nested":{"b":null}}'
seed json_store_fuzz setting '{"floatMode":true,"theme":"dark"}'
seed json_store_fuzz array '[1,2]'
seed web_state_fuzz full '{"nativeVersion":"1.1.0#abc","current":"1.1.0.4","prev":"1.1.0.3","pending":null,"attempts":1}'
seed web_state_fuzz empty '{"nativeVersion":""}'
seed bundle_fuzz path '/assets/%61pp.js?v=2#top'
seed bundle_fuzz escape '/%2e%2e/web-state.json'
seed bundle_fuzz manifest '{"version":"1.1.0.7","files":{"a.js":"00","/assets/app.js":"ff"}}'
seed command_args_fuzz all '{"text":"t","integer":-3,"unsigned":7,"number":1.5,"boolean":true,"value":null,"integers":[1,2],"texts":["a"],"values":[{}],"bytes":[0,255]}'
seed command_args_fuzz wrong '{"integer":1.5,"unsigned":-1,"bytes":[256],"texts":[1]}'
seed engine_output_fuzz uci $'\x07id name Fake\r\nuciok\ninfo depth 1 score cp 12 pv h2e2\nbestmove h2e2'
seed engine_output_fuzz broken $'\x01\xff\xfe line\xe6\x8f\n\xe6\x8f\xad tail'
seed scheme_file_fuzz generic '{"format":"tolvane-scheme","version":1,"id":"generic","name":"通用方案","sortNum":0,"builtin":true,"window":{"x":1}}'
seed scheme_file_fuzz named '{"format":"tolvane-scheme","version":1,"id":"x","name":"  a/b:c*?.  ","sortNum":2.5,"legacyId":"0f8fad5b-d9cb-469f-a165-70867728950e"}'
seed scheme_file_fuzz reserved '{"format":"tolvane-scheme","version":2,"id":"../x","name":"COM1","userModified":1}'
seed scheme_file_fuzz array '[{"name":"x"}]'
seed board_rect_fuzz inside '{"hwnd":1,"rect":{"left":4,"top":3,"width":24,"height":18},"cells":[0,0,89,90,-1,"3",2.5]}'
seed board_rect_fuzz far '{"rect":{"left":9223372036854775807,"top":-9223372036854775808,"width":9223372036854775807,"height":5,"cellW":9223372036854775807,"cellH":-1},"cells":[44]}'
seed board_rect_fuzz grid '{"rect":{"left":-30,"top":20,"width":80,"height":90,"gridWidth":-3,"gridHeight":1}}'
seed recognition_answer_fuzz found '{"boardDetected":true,"left":12,"top":9,"width":40,"height":45,"cellW":5,"cellH":5,"fen":"9/9 w","pieces":[{"radius":2}]}'
seed recognition_answer_fuzz far '{"boardDetected":true,"left":-9223372036854775808,"top":9223372036854775807,"width":-1,"cellW":9223372036854775807,"pieces":[7]}'
seed recognition_answer_fuzz boards '{"boards":[{"left":3,"top":4,"width":30,"height":36,"thumb":"x"},{"width":9223372036854775807,"height":2,"cellW":-1},5,"b"]}'
# Template images: a small PNG, BMP and JPEG, and headers that declare too many pixels.
mkdir -p "$out/template_image_fuzz"
python3 - "$out/template_image_fuzz" <<'PY'
import struct, sys, zlib
out = sys.argv[1]
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
def png(width, height, pixels):
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(pixels)) + chunk(b"IEND", b"")
def bmp(width, height):
    row = bytes(range(width * 3)) + b"\0" * (-width * 3 % 4)
    body = row * abs(height)
    return b"BM" + struct.pack("<IHHIIiiHHIIiiII", 54 + len(body), 0, 0, 54, 40, width, height, 1, 24, 0, len(body), 0, 0, 0, 0) + body
seeds = {
    "png": png(3, 2, b"".join(b"\0" + bytes(range(i, i + 9)) for i in (0, 40))),
    "png_huge": png(20000, 20000, b""),
    "bmp": bmp(3, 2),
    "bmp_top_down": bmp(2, -2),
    "jpeg_frame": b"\xff\xd8\xff\xe0\x00\x04ab\xff\xc0\x00\x11\x08\x40\x01\x00\x02" + b"\0" * 12,
}
for name, data in seeds.items():
    open(f"{out}/{name}", "wb").write(data)
PY
if command -v convert >/dev/null; then
  convert -size 8x6 gradient:red-blue "jpg:$out/template_image_fuzz/jpeg" || true
fi
# Books of the shapes the book tests build: typed and untyped columns, keys and counts stored as
# REAL, TEXT and BLOB, a missing column, a long memo on overflow pages, an index, a WAL-mode file.
mkdir -p "$out/book_file_fuzz"
python3 - "$out/book_file_fuzz" <<'PY'
import os, sqlite3, sys
out = sys.argv[1]
COLUMNS = "vkey, vmove, vscore, vwin, vdraw, vlost, vvalid, vmemo, vindex"
def book(name, rows, columns=COLUMNS, table="bhobk", extra=(), journal="DELETE"):
    path = f"{out}/{name}"
    db = sqlite3.connect(path)
    db.execute("PRAGMA page_size = 512")
    db.execute(f"PRAGMA journal_mode = {journal}")
    db.execute(f"CREATE TABLE {table} ({columns})")
    marks = ", ".join("?" * len(columns.split(",")))
    db.executemany(f"INSERT INTO {table} VALUES ({marks})", rows)
    for sql in extra:
        db.execute(sql)
    db.commit()
    db.close()
    for side in ("-wal", "-shm"):
        if os.path.exists(path + side):
            os.remove(path + side)
row = lambda key, move, memo=b"": (key, move, 10, 1, 2, 3, 1, memo, 0)
book("plain", [row(1, 4359), row(1, 8779, "中炮".encode()), row(-5, 7), row(2**63 - 1, 1)])
book("typed", [row(9, 1), row(9, 2)], "vkey INTEGER, vmove INTEGER, vscore INTEGER, vwin INTEGER, "
     "vdraw INTEGER, vlost INTEGER, vvalid INTEGER, vmemo BLOB, vindex INTEGER",
     extra=["CREATE INDEX by_key ON bhobk (vkey)"])
book("storage", [(5.0, 1, 2.5, None, "3", b"4", 1e300, "text memo", -1.5), ("7", 2, 0, 0, 0, 0, 0, None, 0),
                 (None, 3, 0, 0, 0, 0, 0, b"\xff\xfe", 0), (float("nan"), 4, 0, 0, 0, 0, 0, b"", 0)])
book("no_valid", [(1, 2, 3, 4, 5, 6, b"m", 7)], "vkey, vmove, vscore, vwin, vdraw, vlost, vmemo, vindex")
book("other_table", [(1, 2)], "a, b", table="notes")
book("long_memo", [row(3, 5, bytes(range(256)) * 6)])
book("wal", [row(4, 6)], journal="WAL")
open(f"{out}/not_sqlite", "wb").write(b"SQLite format 2\0" + bytes(84))
PY
# Inputs that once failed a target (regressions/<target>/) stay in its seeds, so that every pass
# over the seeds runs them.
here=$(cd "$(dirname "$0")" && pwd)
for dir in "$here"/regressions/*/; do
  mkdir -p "$out/$(basename "$dir")"
  cp "$dir"* "$out/$(basename "$dir")/"
done
