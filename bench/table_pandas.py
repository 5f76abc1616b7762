"""The table benchmarks of bench/table_bench.cpp, run in pandas on the same data.

The data come from splitmix64 of the row number, computed with numpy on
wrapping 64-bit integers exactly as the C++ benchmark computes them. Prints one
JSON object: per operation the mean time in milliseconds and its check value;
in "memory" mode the bytes per cell and the peak resident memory.

Usage: table_pandas.py time|memory
"""
import json
import resource
import sys
import time

import numpy as np
import pandas as pd

ROWS = 1_000_000
RIGHT_ROWS = 100_000
LEFT_KEY_RANGE = 120_000
WIDE_COLUMNS = 30
EMPTY_ONE_IN = 20
MIN_SECONDS = 0.5


def splitmix64(x):
    with np.errstate(over="ignore"):
        z = x + np.uint64(0x9E3779B97F4A7C15)
        z = (z ^ (z >> np.uint64(30))) * np.uint64(0xBF58476D1CE4E5B9)
        z = (z ^ (z >> np.uint64(27))) * np.uint64(0x94D049BB133111EB)
        return z ^ (z >> np.uint64(31))


def word(seed, rows):
    return splitmix64((np.uint64(seed) << np.uint64(32)) + np.arange(rows, dtype=np.uint64))


def unit(w):
    return (w >> np.uint64(11)).astype(np.float64) * 2.0**-53


def identifiers(numbers):
    return np.array(["IUA-" + str(n) for n in numbers.tolist()], dtype=object)


def join_left():
    return pd.DataFrame({
        "IUA ajustado": identifiers(word(1, ROWS) % np.uint64(LEFT_KEY_RANGE)),
        "Valor": unit(word(2, ROWS)) * 1000.0,
        "Año": (np.uint64(2000) + word(3, ROWS) % np.uint64(26)).astype(np.int64),
    })


def join_right():
    types = np.where(word(5, RIGHT_ROWS) % np.uint64(2) == 1, "Tipo A", "Tipo B").astype(object)
    return pd.DataFrame({
        "IUA ajustado": identifiers(np.arange(RIGHT_ROWS)),
        "Año BRA0": (np.uint64(1990) + word(4, RIGHT_ROWS) % np.uint64(30)).astype(np.int64),
        "Tipo inversión": types,
    })


def with_empty(w, values):
    return np.where(w % np.uint64(EMPTY_ONE_IN) == 0, np.nan, values)


def valued_sheet():
    kinds = np.array(["INVA", "INVTR", "BRAFO"], dtype=object)
    w13 = word(13, ROWS)
    w15 = word(15, ROWS)
    return pd.DataFrame({
        "Categoria": (word(10, ROWS) % np.uint64(13)).astype(np.int64),
        "NT": (np.uint64(1) + word(11, ROWS) % np.uint64(4)).astype(np.int64),
        "Año entrada operación": (np.uint64(2019) + word(12, ROWS) % np.uint64(7)).astype(np.int64),
        "ValorReconocido": with_empty(w13, unit(w13) * 1e6),
        "Tipo Inventario": kinds[(word(14, ROWS) % np.uint64(3)).astype(np.int64)],
        "Fracción costo": with_empty(w15, unit(w15)),
        "RPP": unit(word(16, ROWS)) * 100.0,
    })


def timed(operation):
    """Mean milliseconds over as many runs as fit in MIN_SECONDS (at least 3)."""
    runs = 0
    start = time.perf_counter()
    result = None
    while runs < 3 or time.perf_counter() - start < MIN_SECONDS:
        result = operation()
        runs += 1
    return (time.perf_counter() - start) * 1000.0 / runs, result


def time_mode():
    out = {}
    left, right = join_left(), join_right()
    ms, joined = timed(lambda: left.merge(right, how="left", on="IUA ajustado", indicator=True))
    out["LeftJoin"] = {"ms": ms, "check": float(joined["Año BRA0"].sum())}

    sheet = valued_sheet()
    ms, p = timed(lambda: sheet.pivot_table(
        index=["Categoria", "NT"], columns="Año entrada operación", values="ValorReconocido",
        aggfunc="sum"))
    out["PivotSum"] = {"ms": ms, "check": float(p[2019].sum()) + len(p)}

    ms, brafo = timed(lambda: sheet[sheet["Tipo Inventario"] == "BRAFO"])
    out["Filter"] = {"ms": ms, "check": float(len(brafo))}

    ms, product = timed(lambda: sheet["ValorReconocido"] * sheet["Fracción costo"])
    out["ColumnProduct"] = {"ms": ms, "check": float(product.count())}
    return out


def wide_table():
    codes = np.array(["N4L93", "N0P13", "INVA", "BRAFO", "Tipo A", "N2S45"], dtype=object)
    columns = {}
    for c in range(WIDE_COLUMNS):
        w = word(100 + c, ROWS)
        empty = w % np.uint64(EMPTY_ONE_IN) == 0
        if c % 3 == 0:
            values = np.where(empty, np.nan, unit(w) * 1e4)
        elif c % 3 == 1:
            # A whole-number column with empty cells is held as floats in pandas.
            values = np.where(empty, np.nan, (w % np.uint64(100000)).astype(np.float64))
        else:
            values = codes[((w >> np.uint64(8)) % np.uint64(6)).astype(np.int64)]
            values = np.where(empty, None, values)
        columns["c" + str(c)] = values
    return pd.DataFrame(columns)


def memory_mode():
    table = wide_table()
    cells = table.shape[0] * table.shape[1]
    bytes_per_cell = table.memory_usage(deep=True).sum() / cells
    peak_mb = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    return {"WideTableMemory": {"bytes_per_cell": float(bytes_per_cell), "peak_rss_mb": peak_mb}}


if __name__ == "__main__":
    mode = sys.argv[1] if len(sys.argv) > 1 else "time"
    print(json.dumps(time_mode() if mode == "time" else memory_mode()))
