"""The installation-cost lookup and its cleaning in pandas, on the same
generated 500,000-row substation sheet as bench/cost_lookup_bench.cpp, for a
side-by-side comparison. Prints JSON: {"CostLookup": {"ms":..., "check":...}, ...}.
"""

import json
import time

import numpy as np
import pandas as pd

ROWS = 500_000
STR_ONE_IN = 4
UNKNOWN_ONE_IN = 50
COLUMNS = ["Unidad Constructiva", "ValorInstalado", "Categoria", "DescripcionUC", "TipoUC",
           "Configuracion", "AreaReconocida", "TipoBahiaCelda", "TipoBahiaCeldaMC"]


def splitmix64(x):
    with np.errstate(over="ignore"):
        z = x + np.uint64(0x9E3779B97F4A7C15)
        z = (z ^ (z >> np.uint64(30))) * np.uint64(0xBF58476D1CE4E5B9)
        z = (z ^ (z >> np.uint64(27))) * np.uint64(0x94D049BB133111EB)
        return z ^ (z >> np.uint64(31))


def word(seed, rows):
    return splitmix64((np.uint64(seed) << np.uint64(32)) + rows)


def catalogue(name):
    return pd.read_csv(f"app/aux_files/{name}", sep=";", dtype={"ValorInstalado": str},
                       keep_default_na=False, na_values=[""])


cap14 = catalogue("UC_Capitulo14.csv")
cap15 = catalogue("UC_Capitulo15.csv")

rows = np.arange(ROWS, dtype=np.uint64)
codes = cap14["Unidad Constructiva"].to_numpy()
code = codes[(word(1, rows) % np.uint64(len(codes))).astype(np.int64)].astype(object)
unknown = (word(3, rows) % np.uint64(UNKNOWN_ONE_IN)) == 0
code[unknown] = ["N9X" + str(r % 100) for r in np.nonzero(unknown)[0]]
sheet = pd.DataFrame({
    "IUA ajustado": np.arange(ROWS),
    "Tipo Inventario": "INVA",
    "Unidad Constructiva": code,
    "STR construcción": np.where(word(2, rows) % np.uint64(STR_ONE_IN) == 0, "*S*", "N"),
    "RPP": (word(4, rows) % np.uint64(1000)).astype(np.float64) / 10.0,
})


def df_cost_inst(df):
    level = df["Unidad Constructiva"].str[1]
    chapter15 = (df["STR construcción"] == "*S*") & level.isin(["4", "5", "6"])
    part14 = df[~chapter15].merge(cap14[COLUMNS], on="Unidad Constructiva", how="left")
    part15 = df[chapter15].merge(cap15[COLUMNS], on="Unidad Constructiva", how="left")
    return pd.concat([part14, part15])


def clean_cols(df, cols):
    for col in cols:
        if col not in df.columns:
            continue
        if col == "ValorInstalado":
            text = df[col].astype(str).str.replace(".", "", regex=False)
            df[col] = text.str.replace(",", ".", regex=False).where(df[col].notna())
        df[col] = pd.to_numeric(df[col], errors="coerce")
        df[col] = df[col].fillna(0)
    return df


def mean_of(fn, runs=5):
    """Mean time of a run, as the C++ benchmark reports it."""
    check = fn()  # warm-up
    start = time.perf_counter()
    for _ in range(runs):
        check = fn()
    return {"ms": (time.perf_counter() - start) * 1000 / runs, "check": check}


def lookup():
    return float(len(df_cost_inst(sheet)))


def lookup_and_clean():
    joined = clean_cols(df_cost_inst(sheet), ["ValorInstalado", "RPP", "AreaReconocida"])
    return float(len(joined)) + float(joined["ValorInstalado"].sum())


print(json.dumps({"CostLookup": mean_of(lookup),
                  "CostLookupAndCleaning": mean_of(lookup_and_clean)}))
