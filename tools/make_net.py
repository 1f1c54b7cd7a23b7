#!/usr/bin/env python3
"""Writes QNN net files: raw "JQQNNUE1" images and their "JQQNNL01" / "JQQNNZ01" containers.

  make_net.py material OUT [shape options] [--values R,N,B,A,C,P,X]
      a net that evaluates by material: piece values (in centipawns) in its PSQT weights
  make_net.py random OUT [shape options] [--seed N] [--tail N]
      seeded random weights; about a quarter of the features get an all-zero PSQT row, fewer in
      higher king buckets
  make_net.py compress L|Z IN OUT [--seed N]
      the container of method L or Z for the raw image IN (Z: seeded coefficient table)

Shape options: --version 1|3 --width W --scheme 0..3 --l1 16|32 --l2 32|64 --sq2
Encoders follow the engine's decoders step for step, so a container decodes to IN byte for byte.
"""

import argparse
import random
import struct
import sys
import zlib

PLANE_FEATURES = 1440  # 16 planes of 90 squares per king bucket
BUCKETS = 16  # output buckets: PSQT values per feature, layer stacks per net
KING_BUCKETS = {0: 1, 1: 3, 2: 2, 3: 6}


# ---- raw image --------------------------------------------------------------------------------


class Layout:
    """Section sizes and offsets of a raw image, derived from its header values."""

    def __init__(self, version, width, scheme, l1=16, l2=32, sq2=False):
        self.version, self.w, self.scheme = version, width, scheme
        self.l1, self.l2, self.sq2 = (l1, l2, sq2) if version == 3 else (16, 32, False)
        self.b = KING_BUCKETS[scheme]
        self.f = self.b * PLANE_FEATURES + 30
        self.p = (2 * self.l1 + 29) // 32 * 32
        self.o = self.l2 * (2 if self.sq2 else 1)
        self.s = self.l1 * width + 4 * self.l1 + 4 * self.l2 + self.l2 * self.p + self.o + 4
        self.h = 56 if version == 3 else 40
        self.biases = self.h
        self.weights = self.biases + 2 * width
        self.psqt = self.weights + 2 * width * self.f
        self.stacks = self.psqt + 64 * self.f
        self.end = self.stacks + BUCKETS * self.s

    @staticmethod
    def of_image(image):
        version, width, _, scheme = struct.unpack_from("<4I", image, 8)
        l1, l2 = struct.unpack_from("<2I", image, 32)
        flags = struct.unpack_from("<I", image, 40)[0] if version == 3 else 0
        return Layout(version, width, scheme, l1, l2, bool(flags & 1))

    def header(self):
        fields = [1 if self.version == 1 else 3, self.w, self.f, self.scheme, 16, 16, self.l1, self.l2]
        if self.version == 3:
            fields += [1 if self.sq2 else 0, 0, 0, 0]
        return b"JQQNNUE1" + struct.pack("<%dI" % len(fields), *fields)


class Net:
    """The sections of a raw image as integer lists; stacks hold one dict per output bucket."""

    def __init__(self, layout):
        L = layout
        self.layout = L
        self.biases = [0] * L.w
        self.weights = [[0] * L.w for _ in range(L.f)]
        self.psqt = [[0] * BUCKETS for _ in range(L.f)]
        self.stacks = [
            dict(l1_biases=[0] * L.l1, l1_weights=[0] * (L.l1 * L.w), l2_biases=[0] * L.l2,
                 l2_weights=[0] * (L.l2 * L.p), out_bias=0, out_weights=[0] * L.o)
            for _ in range(BUCKETS)
        ]
        self.tail = b""

    def image(self):
        L = self.layout
        out = bytearray(L.header())
        out += struct.pack("<%dh" % L.w, *self.biases)
        for row in self.weights:
            out += struct.pack("<%dh" % L.w, *row)
        for row in self.psqt:
            out += struct.pack("<16i", *row)
        for s in self.stacks:
            out += struct.pack("<%di" % L.l1, *s["l1_biases"])
            out += struct.pack("<%db" % len(s["l1_weights"]), *s["l1_weights"])
            out += struct.pack("<%di" % L.l2, *s["l2_biases"])
            out += struct.pack("<%db" % len(s["l2_weights"]), *s["l2_weights"])
            out += struct.pack("<i", s["out_bias"])
            out += struct.pack("<%db" % L.o, *s["out_weights"])
        return bytes(out + self.tail)

    @staticmethod
    def parse(image):
        L = Layout.of_image(image)
        net = Net(L)
        net.biases = list(struct.unpack_from("<%dh" % L.w, image, L.biases))
        net.weights = [list(struct.unpack_from("<%dh" % L.w, image, L.weights + 2 * L.w * g))
                       for g in range(L.f)]
        net.psqt = [list(struct.unpack_from("<16i", image, L.psqt + 64 * g)) for g in range(L.f)]
        pos = L.stacks
        for s in net.stacks:
            for name, fmt, count in (("l1_biases", "i", L.l1), ("l1_weights", "b", L.l1 * L.w),
                                     ("l2_biases", "i", L.l2), ("l2_weights", "b", L.l2 * L.p),
                                     ("out_bias", "i", 1), ("out_weights", "b", L.o)):
                values = list(struct.unpack_from("<%d%s" % (count, fmt), image, pos))
                s[name] = values[0] if name == "out_bias" else values
                pos += count * struct.calcsize(fmt)
        net.tail = bytes(image[L.end:])
        return net


def board_feature(bucket, plane, square):
    return PLANE_FEATURES * bucket + 90 * plane + square


# Piece planes of the feature scheme: 0 king, 1 rook, 2 knight, 3 elephant, 4 advisor,
# 5 cannon, 6 pawn, 7 face-down; the same plus 8 for the other side's pieces.
def material_net(layout, values):
    """PSQT rows worth +v for each own piece and -v for each enemy piece in every output bucket.

    The forward pass turns a PSQT difference D (own minus enemy perspective, which is twice the
    material balance here) into about D * 1115 / 1024 * 218 / 176 / 32 at the start of a game, so
    one centipawn is 11.86 PSQT units. Pool features stay 0: hidden pieces count through their
    face-down plane."""
    net = Net(layout)
    unit = 32 * 1024 * 176 / (1115 * 218)
    for bucket in range(layout.b):
        for plane, value in enumerate(values):
            for square in range(90):
                v = round(value * unit / 2)
                net.psqt[board_feature(bucket, plane, square)] = [v] * BUCKETS
                net.psqt[board_feature(bucket, plane + 8, square)] = [-v] * BUCKETS
    return net


def random_net(layout, seed, tail):
    rnd = random.Random(seed)
    L = layout
    net = Net(L)
    net.biases = [rnd.randint(-300, 300) for _ in range(L.w)]
    # Empty features (all-zero PSQT rows; their weights may still be non-zero). As with squares a
    # piece never reaches, a feature empty in a king bucket is empty in the buckets before it;
    # higher buckets have fewer, so features in use sit on empty ones of the previous bucket too.
    board = L.b * PLANE_FEATURES
    chance = [rnd.random() for _ in range(PLANE_FEATURES)]
    for g in range(L.f):
        if g < board and chance[g % PLANE_FEATURES] < 0.3 - 0.04 * (g // PLANE_FEATURES):
            continue
        if g >= board and rnd.random() < 0.25:
            continue
        net.psqt[g] = [rnd.randint(-3000, 3000) for _ in range(BUCKETS)]
    for g in range(L.f):
        spread = rnd.choice((0, 3, 40, 400))
        net.weights[g] = [rnd.randint(-spread, spread) for _ in range(L.w)]
    for s in net.stacks:
        s["l1_biases"] = [rnd.randint(-5000, 5000) for _ in range(L.l1)]
        s["l1_weights"] = [rnd.randint(-128, 127) for _ in range(L.l1 * L.w)]
        s["l2_biases"] = [rnd.randint(-5000, 5000) for _ in range(L.l2)]
        s["l2_weights"] = [rnd.randint(-128, 127) for _ in range(L.l2 * L.p)]
        s["out_bias"] = rnd.randint(-20000, 20000)
        s["out_weights"] = [rnd.randint(-128, 127) for _ in range(L.o)]
    net.tail = bytes(rnd.randrange(256) for _ in range(tail))
    return net


# ---- containers -------------------------------------------------------------------------------


def container(magic, image, payload):
    L = Layout.of_image(image)
    return magic + struct.pack("<II", len(image), zlib.crc32(image)) + image[:L.h] + payload


def sleb128(v):
    out = bytearray()
    while True:
        byte = v & 0x7F
        v >>= 7
        if (v == 0 and not byte & 0x40) or (v == -1 and byte & 0x40):
            out.append(byte)
            return bytes(out)
        out.append(byte | 0x80)


def leb128_block(values):
    payload = b"".join(sleb128(v) for v in values)
    return b"COMPRESSED_LEB128" + struct.pack("<I", len(payload)) + payload


def encode_l(image):
    net, L = Net.parse(image), Layout.of_image(image)
    payload = leb128_block(net.biases)
    payload += leb128_block([v for row in net.weights for v in row])
    payload += leb128_block([v for row in net.psqt for v in row])
    return container(b"JQQNNL01", image, payload + image[L.stacks:])


class RangeEncoder:
    """The carry-propagating binary range coder that the engine's RangeDecoder reads. Each bit
    model is three entries (fast and slow probability of a 0, and a count) in flat lists."""

    def __init__(self, models):
        n = models * SLOTS
        self.p_fast, self.p_slow, self.count = [32768] * n, [32768] * n, [0] * n
        self.low, self.range, self.cache, self.cache_size = 0, 0xFFFFFFFF, 0, 1
        self.out = bytearray()

    def bit(self, m, bit):
        pf, ps, n = self.p_fast[m], self.p_slow[m], self.count[m]
        q = min(max((pf + ps) >> 6, 31), 2017)
        bound = q * (self.range >> 11)
        s1, s2 = min(n + 1, 5), min(n + 1, 8)
        self.count[m] = min(n + 1, 255)
        if bit:
            self.low += bound
            self.range -= bound
            self.p_fast[m] = pf - (pf >> s1)
            self.p_slow[m] = ps - (ps >> s2)
        else:
            self.range = bound
            self.p_fast[m] = pf + ((65536 - pf) >> s1)
            self.p_slow[m] = ps + ((65536 - ps) >> s2)
        while self.range < 1 << 24:
            self.range <<= 8
            self.shift_low()

    def shift_low(self):
        if self.low < 0xFF000000 or self.low >= 1 << 32:
            carry = self.low >> 32
            byte = self.cache
            while True:
                self.out.append((byte + carry) & 0xFF)
                byte = 0xFF
                self.cache_size -= 1
                if not self.cache_size:
                    break
            self.cache = (self.low >> 24) & 0xFF
        self.cache_size += 1
        self.low = (self.low & 0x00FFFFFF) << 8

    def finish(self):
        for _ in range(5):
            self.shift_low()
        return bytes(self.out)

    def integer(self, model, v, s=0):
        """One signed integer through integer model `model` with sign context s."""
        base = model * SLOTS
        self.bit(base, v != 0)
        if not v:
            return
        self.bit(base + 1 + s, v < 0)
        m = abs(v)
        k = m.bit_length() - 1
        for i in range(k):
            self.bit(base + 4 + i, 1)
        if k < 32:
            self.bit(base + 4 + k, 0)
        if k:
            first = (m >> (k - 1)) & 1
            self.bit(base + 37 + 3 * k, first)
            if k >= 2:
                self.bit(base + 37 + 3 * k + 1 + first, (m >> (k - 2)) & 1)
            for e in range(k - 3, -1, -1):
                self.bit(base + 136 + 32 * k + e, (m >> e) & 1)


SLOTS = 1192  # bit models per integer model

# Integer model numbers of the method-Z model sets.
BIAS, PSQT_LEAD = 0, 1
PSQT_CHAIN = 2  # 6 sets
PSQT_BUCKET = 8  # 8 sets
LAYER_VALUE = 16
OUT_WEIGHT = 17  # 8 sets
TAIL = 25  # 8 sets
L1_WEIGHT = 33  # 16 sets
L2_WEIGHT = 49  # 16 sets
RESIDUAL = 65  # 336 sets: 168 * mode + 12 * magnitude class + neighbour class
MODELS = 401


def int8(v):
    return (v + 128) % 256 - 128


def int16(v):
    return (v + 32768) % 65536 - 32768


def encode_z(image, seed):
    net, L = Net.parse(image), Layout.of_image(image)
    rnd = random.Random(seed)
    rows = 16 * L.b + 17
    table = [[rnd.randint(-40, 70) for _ in range(7)] for _ in range(rows)]
    rc = RangeEncoder(MODELS)

    for v in net.biases:
        rc.integer(BIAS, v)

    board = PLANE_FEATURES * L.b
    for g in range(L.f):
        row = net.psqt[g]
        if PLANE_FEATURES <= g < board:
            prev = net.psqt[g - PLANE_FEATURES]
            for j in range(BUCKETS):
                rc.integer(PSQT_BUCKET + (j // 2 if j < 14 else 7), row[j] - prev[j])
        else:
            rc.integer(PSQT_LEAD, row[0], 0)
            for j in range(1, BUCKETS):
                before = row[j - 1]
                s = 1 if before > 0 else 2 if before < 0 else 0
                rc.integer(PSQT_CHAIN + j // 3, row[j] - before, s)

    empty = [not any(row) for row in net.psqt]
    residuals = [None] * L.f
    state = [[256] * L.w for _ in range(18)]
    for g in range(L.f):
        near = []  # (feature, coefficient index, counts for the neighbour class)

        def add(present, feature, coefficient, counts):
            # Features in use are predicted from features in use, empty ones from empty ones.
            if present and empty[feature] == empty[g]:
                near.append((feature, coefficient, counts))

        if empty[g]:
            mode, row_index, klass = 1, 16 * L.b + 16, 17
            add(PLANE_FEATURES <= g < board, g - PLANE_FEATURES, 0, True)
        elif g >= board:
            mode, row_index, klass = 0, 16 * L.b, 0
            add(g > board, g - 1, 1, True)
        else:
            plane, square = g % PLANE_FEATURES // 90, g % 90
            x, y = square % 9, square // 9
            mode, row_index, klass = 0, 16 * (g // PLANE_FEATURES) + plane, plane
            add(g >= PLANE_FEATURES, g - PLANE_FEATURES, 0, True)
            add(x >= 1, g - 1, 1, True)
            add(y >= 1, g - 9, 2, True)
            add(x >= 1 and y >= 1, g - 10, 3, False)
            add(x <= 7 and y >= 1, g - 8, 4, False)
            add(y >= 2, g - 18, 5, False)
            add(x >= 2, g - 2, 6, False)
        c = table[row_index]
        terms = [(net.weights[n], c[i]) for n, i, _ in near]
        counted = [residuals[n] for n, _, counts in near if counts]
        column_state = state[klass]
        weights, out = net.weights[g], [0] * L.w
        sets = RESIDUAL + 168 * mode
        for j in range(L.w):
            total = 32 + sum(coefficient * w[j] for w, coefficient in terms)
            predicted = total >> 6
            neighbour_class = 0
            if counted:
                twice = 2 * (sum(abs(r[j]) for r in counted) & 0xFFFFFFFF)
                n = len(counted)
                neighbour_class = 1 if twice < n else min((twice // n).bit_length() + 1, 11)
            t = column_state[j]
            magnitude_class = 0 if t < 4 else min((t // 4).bit_length(), 13)
            s = 1 if predicted > 0 else 2 if total < 0 else 0
            r = weights[j] - predicted
            rc.integer(sets + 12 * magnitude_class + neighbour_class, r, s)
            out[j] = r
            column_state[j] = (t - t // 8 + 2 * abs(r)) & 0xFFFFFFFF
        residuals[g] = out

    def byte_run(values, sets):
        prev = 0
        for b in values:
            rc.integer(sets + (0 if prev == 0 else min(abs(prev).bit_length(), 7)), b)
            prev = b

    def columns(values, column_state, sets):
        for n, b in enumerate(values):
            t = column_state[n % len(column_state)]
            rc.integer(sets + min(t // 32, 15), b)
            column_state[n % len(column_state)] = t - t // 16 + 4 * abs(b)

    l1_state, l2_state = [256] * L.w, [256] * L.p
    for s in net.stacks:
        for v in s["l1_biases"]:
            rc.integer(LAYER_VALUE, v)
        columns(s["l1_weights"], l1_state, L1_WEIGHT)
        for v in s["l2_biases"]:
            rc.integer(LAYER_VALUE, v)
        columns(s["l2_weights"], l2_state, L2_WEIGHT)
        rc.integer(LAYER_VALUE, s["out_bias"])
        byte_run(s["out_weights"], OUT_WEIGHT)
    byte_run([int8(b) for b in net.tail], TAIL)

    coefficients = bytes(int8(v) & 0xFF for row in table for v in row)
    return container(b"JQQNNZ01", image, bytes([rows]) + coefficients + rc.finish())


# ---- command line -----------------------------------------------------------------------------


def shape_options(parser):
    parser.add_argument("--version", type=int, choices=(1, 3), default=1)
    parser.add_argument("--width", type=int, default=128)
    parser.add_argument("--scheme", type=int, choices=(0, 1, 2, 3), default=0)
    parser.add_argument("--l1", type=int, choices=(16, 32), default=16)
    parser.add_argument("--l2", type=int, choices=(32, 64), default=32)
    parser.add_argument("--sq2", action="store_true")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest="command", required=True)
    material = commands.add_parser("material")
    material.add_argument("out")
    material.add_argument("--values", default="900,400,230,230,450,100,330",
                          help="rook, knight, elephant, advisor, cannon, pawn, face-down")
    shape_options(material)
    rand = commands.add_parser("random")
    rand.add_argument("out")
    rand.add_argument("--seed", type=int, default=1)
    rand.add_argument("--tail", type=int, default=0, help="bytes after the last stack")
    shape_options(rand)
    compress = commands.add_parser("compress")
    compress.add_argument("method", choices=("L", "Z"))
    compress.add_argument("input")
    compress.add_argument("out")
    compress.add_argument("--seed", type=int, default=1)
    args = parser.parse_args(argv)

    if args.command == "compress":
        with open(args.input, "rb") as f:
            image = f.read()
        data = encode_l(image) if args.method == "L" else encode_z(image, args.seed)
    else:
        layout = Layout(args.version, args.width, args.scheme, args.l1, args.l2, args.sq2)
        if args.command == "material":
            values = [0] + [int(v) for v in args.values.split(",")]  # the king counts nothing
            data = material_net(layout, values).image()
        else:
            data = random_net(layout, args.seed, args.tail).image()
    with open(args.out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv[1:])
