#!/usr/bin/env python3
"""Writes det_math_cases.inc: inputs of log and exp with the two doubles around the exact value.

Run from this folder: python3 det_math_cases.py > det_math_cases.inc
The exact values come from decimal arithmetic at 80 digits; a correctly rounded or faithfully
rounded result is one of the two neighbours (both equal when the value is a double).
"""
import math
import sys
from decimal import Decimal, getcontext

getcontext().prec = 80

LOG_INPUTS = [
    # around 1: the separate polynomial covers [1 - 2^-4, 1 + 0x1.09p-4)
    1.0, 1.0 + 2**-52, 1.0 - 2**-53, 1.0 + 1e-10, 1.0 - 1e-10, 1.0 + 2**-20, 1.0 - 2**-30,
    1.0 - 2**-4, math.nextafter(1.0 - 2**-4, 0.0), 1.03125, 0.96875,
    math.nextafter(float.fromhex("0x1.109p0"), 0.0), float.fromhex("0x1.109p0"),
    # the table path
    0.5, 2.0, 3.0, 10.0, 63.0, 0.1, math.e, 1.5, 0.75, 1234.5678, 7.0e-5,
    2.0**53 - 1, 1.0 / (2.0**53 - 1), 1.0e-44, 3.7e43,
    1e300, 1e-300, 1.7976931348623157e308, 2.2250738585072014e-308,
    # subnormals: scaled by 2^52 first
    5e-324, 1e-310, 2.225073858507201e-308, 4.9e-320,
]

EXP_INPUTS = [
    0.0, -0.0, 1e-20, -1e-20, 2**-54, -(2**-54), 2**-53, 1e-10, -1e-10, 1e-5, 0.5, -0.5, 1.0,
    -1.0, 2.302585092994046, 10.0, -10.0, 23.25, -23.25, 36.7368005696771, 100.0, -100.0,
    100.0 / 4.3, -10000.0 / 430, 10000.0 / 272, -10000.0 / 272, 511.9, -511.9,
    # |x| >= 512: the platform's exp
    512.0, 700.0, 708.0, -708.0, 709.7, -707.5,
]


def neighbours(exact):
    f = float(exact)
    d = Decimal(f)
    if d == exact:
        return f, f
    if d < exact:
        return f, math.nextafter(f, math.inf)
    return math.nextafter(f, -math.inf), f


def rows(name, inputs, fn):
    out = [f"inline constexpr DetMathCase {name}[] = {{"]
    for x in inputs:
        lo, hi = neighbours(fn(Decimal(x)))
        out.append(f"    {{{x.hex()}, {lo.hex()}, {hi.hex()}}},")
    out.append("};")
    return out




def lmr_rows(base=50, div=220):
    """lmr_table for LmrBase and LmrDiv: trunc(ln i ln j / (div / 100) + base / 100)."""
    out = [f"inline constexpr int kLmrDefault[64][64] = {{"]
    for i in range(64):
        row = []
        for j in range(64):
            if i == 0 or j == 0:
                row.append(0)
                continue
            v = Decimal(i).ln() * Decimal(j).ln() / (Decimal(div) / 100) + Decimal(base) / 100
            assert abs(v - round(v)) > Decimal("1e-9"), (i, j)  # far from a truncation edge
            row.append(int(v))
        out.append("    {" + ", ".join(map(str, row)) + "},")
    out.append("};")
    return out


lines = ["// Written by det_math_cases.py; do not edit.", ""]
lines += rows("kLogCases", LOG_INPUTS, lambda d: d.ln())
lines.append("")
lines += rows("kExpCases", EXP_INPUTS, lambda d: d.exp())
lines.append("")
lines += lmr_rows()
sys.stdout.write("\n".join(lines) + "\n")
