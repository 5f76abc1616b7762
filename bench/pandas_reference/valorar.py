"""Module 1 (valuation of an adjusted BRAE inventory) written in pandas.

A reference for the benchmarks: the same valuation rules as the program,
written the way an analyst would write them with pandas, read with
pandas.read_excel and written with DataFrame.to_excel. It is not part of the
program and is never run by it.

    python3 bench/pandas_reference/valorar.py --bra0 F --listas F \
        --inventario F --salida F [--catalogos DIR]
"""

import argparse
import math
import os
import time

import numpy as np
import pandas as pd

HOJAS = [
    "formato2_basicaSE",
    "formato3_basicaLineas",
    "formato4_UC_transformadores",
    "formato5_UC_compensaciones",
    "formato6_UC_SE",
    "formato7_UC_lineas",
    "formato8_UC_eq_linea",
    "formato9_UC_equipos_SE",
    "formato10_CC",
    "formato11_trafos_N1",
    "formato12_redes_N1",
]
TIPOS = ["BRAFO", "INVTR", "INVA"]
DISTRIBUCION = ["formato11_trafos_N1", "formato12_redes_N1"]

FACTOR_CONDUCTORES = 3
AG4, AG3, ABH, ACE = 75, 56.25, 11.25, 75
FACTOR44 = 1.17

# Category-and-level factor; a level missing from a row is not listed.
CRA = {
    "1": {1: np.nan, 2: 0.94, 3: 0.94, 4: 0.94},
    "2": {1: np.nan, 2: 0.94, 3: 0.94, 4: 0.94},
    "3": {1: np.nan, 2: 0.94, 3: 0.94, 4: 0.94},
    "4": {1: np.nan, 2: 0.0, 3: 0.0, 4: 0.0},
    "5": {1: np.nan, 2: 0.94, 3: 0.94, 4: 0.98},
    "6": {1: np.nan, 2: 0.94, 3: 0.94, 4: 0.94},
    "7": {1: np.nan, 2: 0.94, 3: 0.99, 4: 0.98},
    "8": {1: np.nan, 2: 0.94, 3: 0.99, 4: 0.98},
    "9": {1: np.nan, 2: 0.94, 3: 0.94, 4: 0.94},
    "10": {0: 0.0, 1: np.nan, 2: 0.0, 3: 0.0, 4: 0.0},
    "11": {1: 0.79, 2: np.nan, 3: np.nan, 4: np.nan},
    "12": {1: 0.94, 2: np.nan, 3: np.nan, 4: np.nan},
    "0": {0: 0, 1: 0, 2: 0, 3: 0, 4: 0},
}
VU = {"1": 35, "2": 35, "3": 35, "4": 10, "5": 35, "6": 45, "7": 45, "8": 45,
      "9": 35, "10": 10, "11": 25, "12": 35, "0": 0}
AR = {2007: 10, 2008: 0}

CATALOGO_CAMPOS = {
    "formato4_UC_transformadores": ["Unidad Constructiva", "CostoInstalacion", "ValorUnitMVA",
                                    "Categoria", "DescripcionUC"],
    "formato5_UC_compensaciones": ["Unidad Constructiva", "CostoInstalacion", "Categoria",
                                   "DescripcionUC"],
    "formato6_UC_SE": ["Unidad Constructiva", "ValorInstalado", "Categoria", "DescripcionUC",
                       "TipoUC", "Configuracion", "AreaReconocida", "TipoBahiaCelda",
                       "TipoBahiaCeldaMC"],
    "formato7_UC_lineas": ["Unidad Constructiva", "ValorInstalado", "Categoria", "DescripcionUC",
                           "TipoLinea", "EsConductor"],
    "formato10_CC": ["Unidad Constructiva", "ValorInstalado", "Categoria", "AreaReconocida"],
}
CATALOGO_BASICO = ["Unidad Constructiva", "ValorInstalado", "Categoria"]

CRUCE_CAMPOS = {
    "formato4_UC_transformadores": ["IUS", "Código transformador", "Capacidad", "Porcentaje uso",
                                    "Potencia baja 1", "Potencia baja 2", "Nivel alta",
                                    "Nivel baja 1", "Nivel baja 2", "Relación Transformación"],
    "formato5_UC_compensaciones": ["IUS", "Capacidad"],
    "formato6_UC_SE": ["IUS", "TipoUC"],
    "formato7_UC_lineas": ["IUL", "Factor44"],
    "formato8_UC_eq_linea": ["IUL"],
    "formato9_UC_equipos_SE": ["IUS"],
    "formato10_CC": ["IUS"],
}


# ---------------------------------------------------------------- text forms

def texto_plano(v):
    if isinstance(v, str):
        return v
    if v is None or (isinstance(v, float) and math.isnan(v)):
        return "nan"
    if isinstance(v, (bool, np.bool_)):
        return str(v)
    if isinstance(v, (int, np.integer)):
        return str(int(v))
    return repr(float(v))


def texto_id(v):
    if isinstance(v, (int, float, np.integer, np.floating)) and not isinstance(v, bool):
        if not (isinstance(v, float) and math.isnan(v)) and float(v).is_integer():
            return str(int(v))
    return texto_plano(v)


def convert_value(v):
    if not isinstance(v, str) and pd.isna(v):
        return "0"
    return texto_id(v)


def cuatro_digitos(v, vacio="vacio"):
    """Four-digit form of an IUS or IUL; `vacio` says what an empty cell gives."""
    if not isinstance(v, str) and pd.isna(v):
        if vacio == "cero":
            return "0000"
        if vacio == "error":
            raise ValueError("identificador vacío")
        return np.nan
    if isinstance(v, str):
        if not v.isdigit():
            raise ValueError(f"identificador no numérico: {v!r}")
        v = int(v)
    return str(int(v)).zfill(4)


def segundo_caracter(s):
    return s.map(lambda v: v[1] if isinstance(v, str) and len(v) > 1 else np.nan)


def nivel_numerico(s):
    return pd.to_numeric(segundo_caracter(s), errors="coerce")


# ---------------------------------------------------------------- reference data

def leer_catalogos(carpeta):
    cats = []
    for nombre in ["UC_Capitulo14.csv", "UC_Capitulo15.csv"]:
        cats.append(pd.read_csv(os.path.join(carpeta, nombre), sep=";",
                                dtype={"ValorInstalado": str}))
    return cats


def df_cost_inst(df, cats, sheet=None):
    campos = CATALOGO_CAMPOS.get(sheet, CATALOGO_BASICO)
    nivel = segundo_caracter(df["Unidad Constructiva"])
    cap15 = (df["STR construcción"] == "*S*") & nivel.isin(["4", "5", "6"])
    partes = []
    for filas, cat in [(df[~cap15], cats[0]), (df[cap15], cats[1])]:
        filas = filas.copy()
        filas["Unidad Constructiva"] = filas["Unidad Constructiva"].astype(object)
        partes.append(filas.merge(cat[campos], on="Unidad Constructiva", how="left"))
    return pd.concat(partes, ignore_index=True)


# ---------------------------------------------------------------- cleaning and checks

def clean_cols(df, cols, sheet):
    for col in cols:
        if col not in df.columns:
            continue
        s = df[col]
        if col == "ValorInstalado":
            s = s.astype(object)
            hay = s.notna()
            s[hay] = (s[hay].map(texto_plano).str.replace(".", "", regex=False)
                      .str.replace(",", ".", regex=False))
        s = pd.to_numeric(s, errors="coerce")
        n = int(s.isna().sum())
        df[col] = s.fillna(0)
        if n > 0:
            print(f"Advertencia: {n} valores no numéricos encontrados en la columna {col}, "
                  f"de la hoja {sheet}.")
    return df


def nivel_tension_UC(df):
    def nivel(c):
        if not isinstance(c, str):
            return np.nan
        if c.isdigit():
            return 4 if int(c) in (5, 6) else int(c)
        return 0 if c == "C" else c
    df["NT_UC"] = segundo_caracter(df["Unidad Constructiva"]).map(nivel)
    return df


def validar(df, uso=True, fraccion=True):
    f = df["ActivoReconocido"] * (1 - df["RPP"])
    if fraccion:
        f = df["ActivoReconocido"] * (df["Fracción costo"] / 100)
        if uso:
            f = f * (df["Porcentaje uso"] / 100)
        f = f * (1 - df["RPP"])
    df["FactorValorReconocido"] = f
    return nivel_tension_UC(df)


def validar_lineas(df, tipo, factor):
    if tipo == "INVA":
        cond = df["EsConductor"] == 1
        base = df["ActivoReconocido"] * df["Factor44"] * (df["Fracción costo"] / 100)
        df["FactorValorReconocido"] = 0
        df.loc[cond, "FactorValorReconocido"] = (
            base * (df["Numero de conductores"] / factor) * (1 - df["RPP"]))[cond]
        df.loc[~cond, "FactorValorReconocido"] = (base * (1 - df["RPP"]))[~cond]
    return nivel_tension_UC(df)


# ---------------------------------------------------------------- BRAFO rows

def get_BRAFO_data(df, bra0, sheet, vacios_cruzan=True):
    brafo = df[df["Tipo Inventario"] == "BRAFO"].copy()
    inv = df[df["Tipo Inventario"].isin(["INVA", "INVTR"])].copy()
    brafo["IUA ajustado"] = brafo["IUA ajustado"].map(texto_id).astype(object)
    inv["IUA ajustado"] = inv["IUA ajustado"].map(texto_id).astype(object)

    if sheet in DISTRIBUCION:
        brafo["Año entrada operación BRAFO"] = brafo["Año entrada operación"]
        return pd.concat([inv, brafo], ignore_index=True)

    if sheet not in bra0:
        raise KeyError(f"El BRA0 no tiene la hoja {sheet}")
    cols = ["Tipo inversión"] + CRUCE_CAMPOS[sheet]
    b0 = bra0[sheet].rename(columns={"IUA": "IUA ajustado",
                                     "Año entrada operación": "Año entrada operación BRAFO"})
    b0["IUA ajustado"] = b0["IUA ajustado"].map(texto_id).astype(object)
    b0 = b0[b0["Tipo Inventario"] != "CRIFO"]
    for c in cols + ["Año entrada operación"]:
        if c not in df.columns:
            raise KeyError(f"La hoja {sheet} no tiene la columna {c}")

    def cruzar(filas, tabla, marca):
        if not vacios_cruzan:
            tabla = tabla[tabla["IUA ajustado"] != "nan"]
        traidas = [c for c in tabla.columns if c != "IUA ajustado"]
        m = filas.merge(tabla, on="IUA ajustado", how="left", suffixes=("", "_encontrado"),
                        indicator=marca)
        for c in traidas:
            if c + "_encontrado" in m.columns:
                m[c] = m[c + "_encontrado"]
                m = m.drop(columns=c + "_encontrado")
        return m

    m1 = cruzar(brafo, b0[["IUA ajustado"] + cols + ["Año entrada operación BRAFO"]],
                "_cruce_BRA0")
    encontradas = m1[m1["_cruce_BRA0"] == "both"]
    pendientes = m1[m1["_cruce_BRA0"] == "left_only"]

    extra = ["Numero de conductores"] if sheet == "formato7_UC_lineas" else []
    propias = inv[["IUA ajustado"] + cols + extra + ["Año entrada operación"]].rename(
        columns={"Año entrada operación": "Año entrada operación BRAFO"})
    m2 = cruzar(pendientes, propias, "_cruce_BRAE")

    out = pd.concat([inv, encontradas, m2], ignore_index=True)
    n_inv, n_enc = len(inv), len(encontradas)
    marca1 = np.array(["No aplica"] * n_inv + ["Ok"] * n_enc + ["Revisar"] * len(m2), dtype=object)
    marca2 = np.array(["No aplica"] * (n_inv + n_enc) +
                      [("Ok" if v == "both" else "Revisar") for v in m2["_cruce_BRAE"]],
                      dtype=object)
    out["_cruce_BRA0"] = marca1
    out["_cruce_BRAE"] = marca2
    return out


def check_2018_BRA0(bra0):
    for hoja in bra0.values():
        if "Año entrada operación" in hoja.columns:
            col = hoja["Año entrada operación"]
            if col.map(lambda v: isinstance(v, (int, float, np.integer, np.floating))
                       and not isinstance(v, bool) and v == 2018).any():
                return True
    return False


def get_BRAFO_val(df, sheet, base_year):
    es_brafo = df["Tipo Inventario"] == "BRAFO"
    brafo = df[es_brafo].copy()
    inv = df[df["Tipo Inventario"].isin(["INVA", "INVTR"])]
    if len(brafo) == 0:
        res = inv.copy()
    else:
        entrada = brafo["Año entrada operación BRAFO"]
        brafo["ARcal"] = 0
        brafo.loc[entrada <= 2007, "ARcal"] = AR[2007]
        brafo.loc[entrada > 2007, "ARcal"] = AR[2008]
        brafo["Categoria"] = brafo["Categoria"].fillna(0)
        brafo["NT_UC"] = brafo["NT_UC"].fillna(0)
        brafo.loc[brafo["NT_UC"] == 5, "NT_UC"] = 4
        cat = brafo["Categoria"].astype(float).astype(int).astype(str)
        nivel = brafo["NT_UC"].astype(float).astype(int)
        brafo["CRAcal"] = [CRA[c][n] for c, n in zip(cat, nivel)]
        brafo.loc[entrada > 2007, "CRAcal"] = 1
        brafo["VUcal"] = [VU[c] for c in cat]
        res = pd.concat([inv, brafo], ignore_index=True)
        b = res["Tipo Inventario"] == "BRAFO"

        if sheet in DISTRIBUCION:
            res["Fracción costo"] = 100
        r = res[b]  # the residual value reads its columns on the BRAFO rows only
        edad = r["Año salida operación"] - r["Año entrada operación BRAFO"]
        anos = r["VUcal"] - r["ARcal"]
        if sheet in ["formato4_UC_transformadores", "formato5_UC_compensaciones"]:
            cr, pu = r["CostoInstalacion"], r["Porcentaje uso"] / 100
        elif sheet in ["formato6_UC_SE", "formato10_CC"]:
            cr = r["ValorInstalado"].where(r["Unidad Constructiva"] != "N0P13",
                                           r["AreaReconocida"] * r["ValorInstalado"])
            pu = r["Porcentaje uso"] / 100 if sheet == "formato6_UC_SE" else 1
        elif sheet == "formato7_UC_lineas":
            calculado = r["Factor44"] * r["ValorInstalado"] * r["Cantidad"]
            calculado = calculado.where(
                r["EsConductor"] != 1,
                calculado * (r["Numero de conductores"] / FACTOR_CONDUCTORES))
            cr, pu = r["CR"].where(r["Año entrada operación BRAFO"] <= base_year, calculado), 1
        elif sheet == "formato8_UC_eq_linea":
            cr, pu = r["ValorInstalado"] * r["Cantidad"], 1
        elif sheet == "formato12_redes_N1":
            cr, pu = r["ValorInstalado"] * r["Cantidad BRAFO"], 1
        else:
            cr, pu = r["ValorInstalado"], 1
        valor = (cr * pu * (r["Fracción costo"] / 100) * (1 - r["RPP"]) * r["CRAcal"]
                 * (1 - edad / anos))
        res["ValorReconocido"] = res["ValorReconocido"].astype(float)
        res.loc[b, "ValorReconocido"] = valor
    if sheet in DISTRIBUCION and "Fracción costo" in res.columns:
        res = res.drop(columns="Fracción costo")
    if "ARcal" in res.columns:
        negativo = (res["Tipo Inventario"] == "BRAFO") & (res["ValorReconocido"] < 0)
        res.loc[negativo, "ValorReconocido"] = 0
    otras = [c for c in res.columns if c != "ValorReconocido"]
    return res[otras + ["ValorReconocido"]].reset_index(drop=True)


# ---------------------------------------------------------------- simple sheets

SIMPLES = {
    "formato5_UC_compensaciones": (
        ["CostoInstalacion", "RPP", "Fracción costo", "Porcentaje uso",
         "ActivoReconocidoVerificador"],
        lambda d: validar(d),
        lambda d: d["ActivoReconocidoVerificador"] * (d["Fracción costo"] / 100)
        * (d["Porcentaje uso"] / 100) * (1 - d["RPP"]) * d["CostoInstalacion"]),
    "formato8_UC_eq_linea": (
        ["ValorInstalado", "RPP", "Fracción costo", "Cantidad", "ActivoReconocidoVerificador"],
        lambda d: validar(d, uso=False),
        lambda d: d["ActivoReconocidoVerificador"] * (d["Fracción costo"] / 100)
        * (1 - d["RPP"]) * d["ValorInstalado"] * d["Cantidad"]),
    "formato9_UC_equipos_SE": (
        ["ValorInstalado", "RPP", "Fracción costo", "ActivoReconocidoVerificador"],
        lambda d: validar(d, uso=False),
        lambda d: d["ActivoReconocidoVerificador"] * (d["Fracción costo"] / 100)
        * (1 - d["RPP"]) * d["ValorInstalado"]),
    "formato11_trafos_N1": (
        ["ValorInstalado", "RPP", "ActivoReconocidoVerificador"],
        lambda d: validar(d, fraccion=False),
        lambda d: d["ActivoReconocidoVerificador"] * (1 - d["RPP"]) * d["ValorInstalado"]),
    "formato12_redes_N1": (
        ["ValorInstalado", "RPP INVTR", "Cantidad INVTR", "ActivoReconocidoVerificador",
         "Longitud"],
        lambda d: validar(d, fraccion=False),
        lambda d: d["ActivoReconocidoVerificador"] * (1 - d["RPP INVTR"]) * d["ValorInstalado"]
        * d["Cantidad INVTR"]),
}


def valorar_simple(df, sheet, run):
    limpiar, validacion, formula = SIMPLES[sheet]
    df = get_BRAFO_data(df, run["bra0"], sheet, run["vacios_cruzan"])
    df = df_cost_inst(df, run["cats"], None if sheet in ("formato9_UC_equipos_SE",
                                                         *DISTRIBUCION) else sheet)
    df = clean_cols(df, limpiar, sheet)
    df = validacion(df)
    df["NT"] = nivel_numerico(df["Unidad Constructiva"])
    df["ValorReconocido"] = formula(df)
    return get_BRAFO_val(df, sheet, run["base_year"])


# ---------------------------------------------------------------- power transformers

def valorar_transformadores(df, sheet, run):
    df = get_BRAFO_data(df, run["bra0"], sheet, run["vacios_cruzan"])
    df = df_cost_inst(df, run["cats"], sheet)
    df = clean_cols(df, ["CostoInstalacion", "ValorUnitMVA", "Capacidad", "Porcentaje uso",
                         "RPP", "Fracción costo", "ActivoReconocidoVerificador",
                         "Potencia baja 1", "Potencia baja 2"], sheet)
    df = validar(df).reset_index(drop=True)
    baja2_trid = df["Nivel baja 2"].isin([2, 3, 4])
    df["NT"] = 0
    df["NT"] = df["NT"].astype(object)
    df.loc[df["Nivel baja 1"].notna(), "NT"] = df["Nivel baja 1"]
    df.loc[baja2_trid, "NT"] = 10
    df["NT"] = pd.to_numeric(df["NT"], errors="ignore")
    df["TipoNivel"] = np.nan
    df["TipoNivel"] = df["TipoNivel"].astype(object)
    df.loc[df["Nivel alta"] == 5, "TipoNivel"] = "STN"
    df.loc[df["Nivel alta"] == 6, "TipoNivel"] = "STN"
    df.loc[baja2_trid, "TipoNivel"] = "Tridevanado"
    potencia = df["Potencia baja 1"] + df["Potencia baja 2"]
    df["FactorSecundarioVerif"] = df["Potencia baja 1"] / potencia
    df["FactorTerciarioVerif"] = df["Potencia baja 2"] / potencia
    df["ValorInstalado"] = df["CostoInstalacion"] + df["ValorUnitMVA"] * df["Capacidad"]
    df["ValorReconocido"] = (df["ActivoReconocidoVerificador"] * (df["Fracción costo"] / 100)
                             * (df["Porcentaje uso"] / 100) * (1 - df["RPP"])
                             * df["ValorInstalado"])
    df = get_BRAFO_val(df, sheet, run["base_year"])
    run["BRAE_tf"] = df.copy()
    return df


def BRA0_INVTR_tf_list(df_tr, BRA0_tf):
    lista = BRA0_tf.rename(columns={"IUA": "UIA Transformador",
                                    "FactorSecundario": "FactorSecundarioVerif",
                                    "FactorTerciario": "FactorTerciarioVerif"})
    lista["NT"] = pd.to_numeric(lista["NT"]).astype(int)
    lista["UIA Transformador"] = lista["UIA Transformador"].map(texto_id).astype(object)
    if df_tr is not None:
        tr = df_tr[df_tr["Tipo Inventario"].isin(["INVTR", "INVA"])]
        tr = tr.rename(columns={"IUA ajustado": "UIA Transformador"})
        if len(tr):
            tr = tr[["UIA Transformador", "NT", "Nivel alta", "Nivel baja 1", "Nivel baja 2",
                     "FactorSecundario", "FactorTerciario", "TipoNivel"]].rename(
                columns={"FactorSecundario": "FactorSecundarioVerif",
                         "FactorTerciario": "FactorTerciarioVerif"})
            tr["UIA Transformador"] = tr["UIA Transformador"].map(texto_id).astype(object)
            lista = pd.concat([lista, tr])
    return lista.drop_duplicates("UIA Transformador", keep="last").reset_index(drop=True)


# ---------------------------------------------------------------- substation units

def valor_base(df):
    return (df["ActivoReconocidoVerificador"] * (df["Fracción costo"] / 100)
            * (df["Porcentaje uso"] / 100) * (1 - df["RPP"]) * df["ValorInstalado"])


def conteo(filas, claves, columna, nombres):
    """Counts of units per key, one column per kind of `columna` (absent kinds left out)."""
    filas = filas.dropna(subset=claves + [columna, "Unidad Constructiva"])
    if len(filas) == 0:
        return None
    tabla = filas.pivot_table(index=claves, columns=columna, values="Unidad Constructiva",
                              aggfunc="count", fill_value=0)
    tabla = tabla[[c for c in tabla.columns if c in nombres]].rename(columns=nombres)
    return tabla.reset_index()


def valorar_subestaciones(df, sheet, run):
    listas = run["listas"]
    df = df_cost_inst(df, run["cats"], sheet)
    df = get_BRAFO_data(df, run["bra0"], sheet, run["vacios_cruzan"])
    df = clean_cols(df, ["ValorInstalado", "RPP", "Fracción costo",
                         "ActivoReconocidoVerificador", "AreaReconocida", "Porcentaje uso"],
                    sheet)
    df = validar(df)
    nt = nivel_numerico(df["Unidad Constructiva"])
    df["NT"] = nt.where(~nt.isin([5, 6]), 4)

    # Bays and cells of power transformers take the level of their transformer.
    if "UIA Transformador" not in df.columns:
        raise KeyError("La hoja formato6_UC_SE no tiene la columna UIA Transformador")
    de_trafo = df["TipoUC"].isin(["Celda_Trafo", "Bahia_Trafo", "Bahia_Trafo_STN"])
    trafos = df[de_trafo].copy()
    trafos["UIA Transformador"] = trafos["UIA Transformador"].map(convert_value).astype(object)
    if "f4_UC_trafos" not in listas:
        raise KeyError("Listas no tiene la hoja f4_UC_trafos")
    lista = BRA0_INVTR_tf_list(run.get("BRAE_tf"), listas["f4_UC_trafos"])
    trafos = trafos.merge(lista, on="UIA Transformador", how="left", suffixes=("", "_lista"))
    trafos["NT"] = trafos["NT_lista"].where(trafos["NT_lista"].notna(), trafos["NT"])
    trafos = trafos.drop(columns="NT_lista")
    mayor = trafos["Nivel alta"] > trafos["NT_UC"]
    trafos.loc[mayor, "NT"] = trafos["NT_UC"]
    trafos.loc[mayor & (trafos["TipoNivel"] == "STN"), "NT"] = 4
    df = pd.concat([df[~de_trafo], trafos], ignore_index=True)

    df["ValorReconocido"] = valor_base(df)

    # Bays and cells counted for control houses.
    claves = ["Tipo Inventario", "IUS", "Año entrada operación"]
    contadas = df[df["TipoBahiaCeldaMC"].notna() & (df["ActivoReconocidoVerificador"] == 1)
                  & df["Tipo inversión"].isin(["II", "IV"])]
    cuentas = conteo(contadas, claves, "TipoBahiaCelda",
                     {"Bahia": "Num_Bahias", "Celda": "Num_Celdas"})
    if cuentas is not None:
        df = df.merge(cuentas, on=claves, how="left")
    for c in ["Num_Bahias", "Num_Celdas"]:
        df[c] = df[c].fillna(0) if c in df.columns else 0

    df["IUS"] = df["IUS"].map(cuatro_digitos).astype(object)

    # Control houses: level, general area, area and value.
    casa = df["TipoUC"] == "CasaControl"
    if df.loc[casa, "IUS"].isna().any():
        raise ValueError("Una casa de control de formato6_UC_SE no tiene IUS")
    con_nivel = df[df["NT"].notna() & (df["NT"] != 10)]
    maximo = con_nivel.groupby(["Tipo Inventario", "IUS"])["NT"].max()
    claves_casa = pd.MultiIndex.from_frame(df.loc[casa, ["Tipo Inventario", "IUS"]])
    df.loc[casa, "NT"] = maximo.reindex(claves_casa).to_numpy()
    df = pd.concat([df[~casa], df[casa]], ignore_index=True)
    casa = df["TipoUC"] == "CasaControl"

    for hoja in ["CasasControl", "Bh y Ce en operacion"]:
        if hoja not in listas:
            raise KeyError(f"Listas no tiene la hoja {hoja}")
    casas = listas["CasasControl"][["IUS", "Año entrada operación"]].copy()
    casas["IUS"] = casas["IUS"].map(lambda v: cuatro_digitos(v, "error")).astype(object)
    casas = pd.concat([casas, df.loc[casa, ["IUS", "Año entrada operación"]]]).drop_duplicates()
    primero = casas.groupby("IUS")["Año entrada operación"].min()
    casas["tiene_AG"] = (casas["Año entrada operación"] == casas["IUS"].map(primero)).astype(int)
    df = df.merge(casas, on=["IUS", "Año entrada operación"], how="left")
    df.loc[df["TipoUC"] != "CasaControl", "tiene_AG"] = 0
    casa = df["TipoUC"] == "CasaControl"
    area = (AG4 * (df["NT"] >= 4) * df["tiene_AG"] + AG3 * (df["NT"] == 3) * df["tiene_AG"]
            + ABH * df["Num_Bahias"] + ACE * df["Num_Celdas"])
    df.loc[casa, "AreaReconocida"] = area[casa]
    df.loc[casa, "ValorReconocido"] = (valor_base(df) * df["AreaReconocida"])[casa]

    # Common modules, valued per bay they serve.
    claves = ["Tipo Inventario", "NT", "IUS", "Año entrada operación"]
    nombres = {"BahiaMC": "Num_Bahias_MC", "BahiaReducida": "Num_Bahias_Reducidas",
               "CeldaMC": "Num_Celdas_MC"}
    modulos = df[df["TipoBahiaCeldaMC"].notna() & df["Tipo inversión"].isin(["II", "IV"])]
    cuentas = conteo(modulos, claves, "TipoBahiaCeldaMC", nombres)
    if cuentas is not None:
        df = df.merge(cuentas, on=claves, how="left")
    for c in ["Num_Bahias_MC", "Num_Celdas_MC", "Num_Bahias_Reducidas"]:
        df[c] = df[c].fillna(0) if c in df.columns else 0
    cuenta_mc = ["Num_Bahias_MC", "Num_Bahias_Reducidas", "Num_Celdas_MC"]
    df.loc[(df["TipoUC"] != "Modulo_Comun") & df["Tipo inversión"].isin(["II", "IV"]),
           cuenta_mc] = 0

    en_bra0 = ((df["TipoUC"] == "Modulo_Comun") & (df["ActivoReconocidoVerificador"] == 1)
               & df["Tipo inversión"].isin(["I", "III"]) & (df["Fracción costo"] < 100))
    if en_bra0.any():
        bh = listas["Bh y Ce en operacion"][["IUS", "NT_UC", "Num_Bahias"]].copy()
        bh["IUS"] = bh["IUS"].map(lambda v: cuatro_digitos(v, "error")).astype(object)
        bh = bh.rename(columns={"Num_Bahias": "Num_Bahias_BRA0"}).drop_duplicates(
            ["IUS", "NT_UC"])
        junto = df.loc[en_bra0, ["IUS", "NT_UC"]].merge(bh, on=["IUS", "NT_UC"], how="left")
        df.loc[en_bra0, "Num_Bahias_MC"] = (df.loc[en_bra0, "Num_Bahias_MC"].fillna(0).to_numpy()
                                            + junto["Num_Bahias_BRA0"].fillna(0).to_numpy())

    base = valor_base(df)
    s = df["STR construcción"] == "*S*"
    for tipo, cuenta, dentro in [("Modulo_Comun", df["Num_Bahias_MC"], False),
                                 ("MC_reducida", df["Num_Bahias_Reducidas"], False),
                                 ("MC_interior", (df["Num_Celdas_MC"] > 0).astype(int), True)]:
        filas = (df["TipoUC"] == tipo) & (s if dentro else ~s)
        df.loc[filas, "ValorReconocido"] = (base * cuenta)[filas]

    return get_BRAFO_val(df, sheet, run["base_year"])


# ---------------------------------------------------------------- lines

def tabla_lineas(basica):
    ln = basica[basica["Tensión de operación"].notna()].drop_duplicates("IUL", keep="first")
    return ln[["IUL", "Tensión de operación", "Nivel"]]


def valorar_lineas(df, sheet, run):
    df = df.copy()
    df["Factor44"] = 1
    df = get_BRAFO_data(df, run["bra0"], sheet, run["vacios_cruzan"])
    df = df_cost_inst(df, run["cats"], sheet)
    ln = run["ln_fr7"].copy()
    df["IUL"] = df["IUL"].map(lambda v: cuatro_digitos(v, "cero")).astype(object)
    ln["IUL"] = ln["IUL"].map(lambda v: cuatro_digitos(v, "cero")).astype(object)
    ln = ln.drop_duplicates("IUL", keep="first")
    df = df.merge(ln, on="IUL", how="left").rename(columns={"Nivel": "NT_linea"})
    df = clean_cols(df, ["ValorInstalado", "RPP", "Fracción costo", "Cantidad",
                         "Tensión de operación", "ActivoReconocidoVerificador"], sheet)
    sub44 = (df["Tensión de operación"] == 44) & (df["TipoLinea"] == "Subterranea")
    df.loc[sub44, "Factor44"] = FACTOR44
    df = validar_lineas(df, "INVA", FACTOR_CONDUCTORES)
    df["NT"] = nivel_numerico(df["Unidad Constructiva"])
    n4l93 = df["Unidad Constructiva"] == "N4L93"
    df.loc[n4l93, "NT"] = df.loc[n4l93, "NT_linea"]
    valor = (df["ActivoReconocidoVerificador"] * df["Factor44"] * (df["Fracción costo"] / 100)
             * (1 - df["RPP"]) * df["ValorInstalado"] * df["Cantidad"])
    conductor = df["EsConductor"] == 1
    df["ValorReconocido"] = valor.where(
        ~conductor, valor * (df["Numero de conductores"] / FACTOR_CONDUCTORES))
    return get_BRAFO_val(df, sheet, run["base_year"])


# ---------------------------------------------------------------- control centres

def valorar_centro_control(df, sheet, run):
    df = get_BRAFO_data(df, run["bra0"], sheet, run["vacios_cruzan"])
    df = df_cost_inst(df, run["cats"], sheet)
    df = clean_cols(df, ["ValorInstalado", "RPP", "Fracción costo",
                         "ActivoReconocidoVerificador", "AreaReconocida"], sheet)
    df = validar(df, uso=False)
    df["NT"] = nivel_numerico(df["Unidad Constructiva"])
    df["ValorReconocido"] = (df["ActivoReconocidoVerificador"] * (df["Fracción costo"] / 100)
                             * (1 - df["RPP"]) * df["ValorInstalado"])
    maestra = df["Unidad Constructiva"] == "N0P13"
    cuentas = {t: int(((df["Tipo Inventario"] == t) & maestra
                       & (df["ActivoReconocidoVerificador"] == 1)).sum())
               for t in ["INVA", "INVTR", "BRAFO"]}
    for tipo, n in cuentas.items():
        if n > 1:
            print(f"hay {n} casas de control de estación maestra")
        elif n == 1:
            del_tipo = df["Tipo Inventario"] == tipo
            filas = del_tipo & maestra
            df.loc[filas, "AreaReconocida"] = df.loc[del_tipo, "AreaReconocida"].max()
            df.loc[filas, "ValorReconocido"] = (
                df["ActivoReconocidoVerificador"] * (df["Fracción costo"] / 100)
                * (1 - df["RPP"]) * df["ValorInstalado"] * df["AreaReconocida"])[filas]
    df.loc[maestra, "Categoria"] = 10
    return get_BRAFO_val(df, sheet, run["base_year"])


REGLAS = {
    "formato4_UC_transformadores": valorar_transformadores,
    "formato5_UC_compensaciones": valorar_simple,
    "formato6_UC_SE": valorar_subestaciones,
    "formato7_UC_lineas": valorar_lineas,
    "formato8_UC_eq_linea": valorar_simple,
    "formato9_UC_equipos_SE": valorar_simple,
    "formato10_CC": valorar_centro_control,
    "formato11_trafos_N1": valorar_simple,
    "formato12_redes_N1": valorar_simple,
}


def val_inv_BRAE(dfs, bra0, listas, cats, vacios_cruzan=True):
    print("Inicia ejecución de módulo 1 -->")
    run = {"bra0": bra0, "listas": listas, "cats": cats, "vacios_cruzan": vacios_cruzan,
           "base_year": 2018 if check_2018_BRA0(bra0) else 2017}
    resultado = {}
    for hoja in HOJAS:
        print(f"Hoja a procesar -----> {hoja}")
        df = dfs[hoja]
        if hoja == "formato2_basicaSE":
            resultado[hoja] = df
        elif hoja == "formato3_basicaLineas":
            run["ln_fr7"] = tabla_lineas(df)
            resultado[hoja] = df
        else:
            filas = df[df["Tipo Inventario"].isin(TIPOS)]
            if len(filas):
                resultado[hoja] = REGLAS[hoja](filas, hoja, run)
    print("Se han procesado todas las hojas del archivo. Guardando...")
    return resultado


def leer_libro(ruta, hojas=None):
    """Every sheet (or the named ones) of a workbook. Texts stay texts, also when they
    hold digits (an identifier 0004 is not the number 4); each column then takes the
    kind its cells have."""
    libro = pd.read_excel(ruta, sheet_name=hojas, dtype=object)
    return {hoja: df.infer_objects() for hoja, df in libro.items()}


def escribir_libro(ruta, hojas):
    """One worksheet per table, in order, without the row labels."""
    with pd.ExcelWriter(ruta) as w:
        for hoja, df in hojas.items():
            df.to_excel(w, sheet_name=hoja, index=False)


def imprimir_tiempos(paso, t0, t1, t2, t3):
    print(f"tiempos: leer {t1 - t0:.3f} s, {paso} {t2 - t1:.3f} s, escribir {t3 - t2:.3f} s, "
          f"total {t3 - t0:.3f} s")


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--bra0", required=True)
    p.add_argument("--listas", required=True)
    p.add_argument("--inventario", required=True)
    p.add_argument("--salida", required=True)
    p.add_argument("--catalogos", default=os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "app", "aux_files"))
    p.add_argument("--id-vacio-no-cruza", action="store_true",
                   help="a BRAFO row without identifier is found by neither lookup, and rows "
                   "without identifier are never found (the program's reading); by default "
                   "empty identifiers are all the text nan and match each other")
    p.add_argument("--tiempos", action="store_true", help="print the time of each phase")
    a = p.parse_args()
    t0 = time.perf_counter()
    cats = leer_catalogos(a.catalogos)
    bra0 = leer_libro(a.bra0)
    listas = leer_libro(a.listas)
    dfs = leer_libro(a.inventario, HOJAS)
    t1 = time.perf_counter()
    valorado = val_inv_BRAE(dfs, bra0, listas, cats, not a.id_vacio_no_cruza)
    t2 = time.perf_counter()
    escribir_libro(a.salida, valorado)
    if a.tiempos:
        imprimir_tiempos("valorar", t0, t1, t2, time.perf_counter())


if __name__ == "__main__":
    main()
