"""Compares two xlsx workbooks cell for cell.

    python3 bench/compare_outputs.py A.xlsx B.xlsx [--tolerancia 1e-12] [--max 40]

Sheet names and their order, the header row and every cell: numbers equal
within a relative tolerance (the exact figures are printed when they differ),
texts exactly, an empty cell only with an empty cell; a number never equals a
text. Rows or columns that are empty at the end of a sheet do not count.
Prints each difference (up to --max per sheet) and a count; exit status 1
when the workbooks differ, 0 when they are equal.
"""

import argparse
import math
import sys

import openpyxl
from openpyxl.utils import get_column_letter


def rows_of(ws):
    rows = [list(r) for r in ws.iter_rows(values_only=True)]
    for r in rows:
        while r and r[-1] is None:
            r.pop()
    while rows and not rows[-1]:
        rows.pop()
    return rows


def is_number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool)


def same(a, b, tol):
    if a is None or b is None:
        return a is None and b is None
    if is_number(a) and is_number(b):
        if math.isnan(a) or math.isnan(b):
            return math.isnan(a) and math.isnan(b)
        if math.isinf(a) or math.isinf(b):
            return a == b
        return abs(a - b) <= tol * max(abs(a), abs(b))
    if is_number(a) or is_number(b):
        return False
    return type(a) is type(b) and a == b


def show(v):
    if is_number(v):
        return repr(float(v)) if isinstance(v, float) else repr(v)
    return "(vacía)" if v is None else f"{type(v).__name__} {v!r}"


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("a")
    p.add_argument("b")
    p.add_argument("--tolerancia", type=float, default=1e-12)
    p.add_argument("--max", type=int, default=40)
    args = p.parse_args()
    wa = openpyxl.load_workbook(args.a, read_only=True, data_only=True)
    wb = openpyxl.load_workbook(args.b, read_only=True, data_only=True)
    differences = 0
    if wa.sheetnames != wb.sheetnames:
        print(f"hojas distintas:\n  A: {wa.sheetnames}\n  B: {wb.sheetnames}")
        differences += 1
    cells = 0
    for name in [s for s in wa.sheetnames if s in wb.sheetnames]:
        ra, rb = rows_of(wa[name]), rows_of(wb[name])
        shown = 0
        header_a = ra[0] if ra else []
        header_b = rb[0] if rb else []
        if len(ra) != len(rb):
            print(f"{name}: {len(ra)} filas en A, {len(rb)} en B (con la cabecera)")
            differences += 1
        for i in range(max(len(ra), len(rb))):
            xa = ra[i] if i < len(ra) else []
            xb = rb[i] if i < len(rb) else []
            for j in range(max(len(xa), len(xb))):
                va = xa[j] if j < len(xa) else None
                vb = xb[j] if j < len(xb) else None
                cells += 1
                if same(va, vb, args.tolerancia):
                    continue
                differences += 1
                if shown < args.max:
                    col = header_a[j] if j < len(header_a) else header_b[j] if j < len(
                        header_b) else None
                    where = "cabecera" if i == 0 else f"columna {col!r}"
                    print(f"{name}!{get_column_letter(j + 1)}{i + 1} ({where}): "
                          f"A {show(va)}  B {show(vb)}")
                shown += 1
        if shown > args.max:
            print(f"{name}: {shown - args.max} diferencias más no mostradas")
    if differences:
        print(f"DIFERENTES: {differences} diferencias ({cells} celdas comparadas)")
        return 1
    print(f"IGUALES: {len(wa.sheetnames)} hojas, {cells} celdas")
    return 0


if __name__ == "__main__":
    sys.exit(main())
