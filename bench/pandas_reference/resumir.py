"""Module 2 (summary of a valued, reviewed inventory) written in pandas.

A reference for the benchmarks: the totals of ValorReconocido per inventory
type, level, category and year, written the way an analyst would write them
with pandas. It is not part of the program and is never run by it.

    python3 bench/pandas_reference/resumir.py --entrada F --salida F
"""

import argparse
import time

import pandas as pd

# The eleven sheets, read and written as the valuation reads and writes them.
from valorar import HOJAS, escribir_libro, imprimir_tiempos, leer_libro

TIPOS = ["INVA", "INVTR", "BRAFO"]
NIVELES = {"N1": 1, "N2": 2, "N3": 3, "N4": 4}
YEAR_MAP = {2019: "Año1", 2020: "Año2", 2021: "Año3", 2022: "Año4", 2023: "Año5",
            2024: "Año6", 2025: "Año7"}

NT = "NT"
VR = "ValorReconocido"
ANO = "Año entrada operación"


def tabla_ceros():
    return pd.DataFrame(0, index=pd.Index(range(1, 13), name="Categoria"),
                        columns=list(YEAR_MAP.values()))


def trafos_por_devanado(t):
    """Three-winding transformers (level 10) split over their two low-voltage levels."""
    trid = t[t[NT] == 10]
    if len(trid) == 0:
        return t
    baja1 = trid.copy()
    baja1[NT] = trid["Nivel baja 1"]
    baja1[VR] = trid[VR] * trid["FactorSecundarioVerif"]
    baja2 = trid.copy()
    baja2[NT] = trid["Nivel baja 2"]
    baja2[VR] = trid[VR] * trid["FactorTerciarioVerif"]
    partes = pd.concat([baja1, baja2]).sort_index(kind="stable")
    return pd.concat([t[t[NT] != 10], partes])


def niveles_subestacion(t):
    nt = pd.to_numeric(t[NT].fillna(0)).astype(int).replace(5, 4)
    return sorted(set(nt[nt.isin([2, 3, 4])]), reverse=True)


def unidades_de_trafo(t):
    """Bays and cells of three-winding transformers filed under a low or high level."""
    diez = t[t[NT] == 10].copy()
    if len(diez) == 0:
        return t
    baja = (diez["NT_UC"] == diez["Nivel baja 1"]) | (diez["NT_UC"] == diez["Nivel baja 2"])
    alta = diez["NT_UC"] == diez["Nivel alta"]
    diez.loc[baja, NT] = diez["NT_UC"]
    diez.loc[alta, NT] = diez["Nivel baja 1"]
    diez.loc[~baja & ~alta, NT] = diez["NT_UC"]
    return pd.concat([t[t[NT] != 10], diez])


def centro_control_repartido(t, niveles):
    grupos = t.groupby(["Tipo Inventario", ANO])[VR].sum().reset_index()
    if len(grupos) == 0:
        return grupos
    if not niveles:
        raise ValueError("hay valores de centros de control que repartir, pero formato6_UC_SE "
                         "no tiene ningún nivel 2, 3 o 4")
    filas = [{"Tipo Inventario": g["Tipo Inventario"], ANO: g[ANO], NT: n,
              VR: g[VR] / len(niveles), "Categoria": 10}
             for _, g in grupos.iterrows() for n in niveles]
    return pd.DataFrame(filas)


def sumar(resumen, sel):
    piv = sel.groupby(["Categoria", ANO])[VR].sum().unstack(ANO)
    if piv.empty:
        return resumen
    # Years ascending; a year written as a text comes after the numbers.
    piv = piv[sorted(piv.columns, key=lambda c: (isinstance(c, str), c))]
    piv = piv.rename(columns=YEAR_MAP)
    columnas = list(resumen.columns) + [c for c in piv.columns if c not in resumen.columns]
    filas = sorted(set(resumen.index) | set(piv.index))
    resumen = resumen.reindex(index=filas, columns=columnas)
    piv = piv.reindex(index=filas, columns=columnas)
    out = resumen.add(piv, fill_value=0)
    out.index.name = "Categoria"
    return out


def sum_inv_val(dfs):
    print("Inicia ejecución de módulo 2 -->")
    resumen = {t: {n: tabla_ceros() for n in NIVELES} for t in TIPOS}
    niveles = None
    for hoja in HOJAS:
        print(f"Hoja a procesar -----> {hoja}")
        t = dfs[hoja]
        if "Año salida operación" in t.columns:
            brafo = t["Tipo Inventario"] == "BRAFO"
            t.loc[brafo, ANO] = t.loc[brafo, "Año salida operación"]
        if ANO in t.columns:
            t.loc[t[ANO] == 2018, ANO] = 2019
        if hoja in ("formato2_basicaSE", "formato3_basicaLineas"):
            continue
        if hoja == "formato4_UC_transformadores":
            if len(t) == 0:
                continue
            s = trafos_por_devanado(t)
        elif hoja == "formato6_UC_SE":
            if len(t) == 0:
                continue
            niveles = niveles_subestacion(t)
            s = unidades_de_trafo(t)
        elif hoja == "formato10_CC":
            if len(t) == 0:
                continue
            s = centro_control_repartido(t, niveles)
        else:
            s = t
        if len(s) == 0:
            continue
        selecciones = {(tipo, n): s[(s["Tipo Inventario"] == tipo) & (s[NT] == nivel)]
                       for tipo in TIPOS for n, nivel in NIVELES.items()}
        if VR not in t.columns or "Categoria" not in t.columns:
            print(f"Advertencia: {hoja} no tiene las columnas mínimas necesarias para agregar "
                  "al resumen.")
            continue
        for (tipo, n), sel in selecciones.items():
            resumen[tipo][n] = sumar(resumen[tipo][n], sel)
    print("Se han procesado todas las hojas del archivo. Guardando...")
    return resumen


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--entrada", required=True)
    p.add_argument("--salida", required=True)
    p.add_argument("--tiempos", action="store_true", help="print the time of each phase")
    a = p.parse_args()
    t0 = time.perf_counter()
    dfs = leer_libro(a.entrada, HOJAS)
    t1 = time.perf_counter()
    resumen = sum_inv_val(dfs)
    t2 = time.perf_counter()
    escribir_libro(a.salida, {f"{tipo}_{n}": resumen[tipo][n].reset_index()
                              for tipo in TIPOS for n in NIVELES})
    if a.tiempos:
        imprimir_tiempos("resumir", t0, t1, t2, time.perf_counter())


if __name__ == "__main__":
    main()
