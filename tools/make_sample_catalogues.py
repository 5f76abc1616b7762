#!/usr/bin/env python3
"""Writes the sample UC catalogues app/aux_files/UC_Capitulo14.csv and
UC_Capitulo15.csv.

The rows are synthetic: realistic codes, categories and types, values drawn
from a fixed seed so that every run writes the same files. An operator replaces
both files with the official catalogues of the same form:

  ';' between fields, '"' around a field that holds ';', UTF-8, one header line
  with the thirteen columns below; "ValorInstalado" written 12.345.678,9 ('.'
  between thousands, ',' before decimals); "CostoInstalacion", "ValorUnitMVA"
  and "AreaReconocida" with '.' as decimal mark and no thousands separator;
  "Categoria" 1..12; "EsConductor" 1 for conductor units, 0 for the other line
  units, empty elsewhere.

Chapter 14 holds the general units of levels 0 to 5; chapter 15 the units of
levels 4 to 6 built under "STR construcción" "*S*": some codes of chapter 14
again with other values, some codes only there.

Usage: tools/make_sample_catalogues.py [OUTPUT_FOLDER]   (default app/aux_files)
"""

import csv
import random
import sys
from pathlib import Path

COLUMNS = [
    "Unidad Constructiva", "ValorInstalado", "CostoInstalacion", "ValorUnitMVA",
    "Categoria", "DescripcionUC", "TipoUC", "Configuracion", "AreaReconocida",
    "TipoBahiaCelda", "TipoBahiaCeldaMC", "TipoLinea", "EsConductor",
]

LEVEL_NAMES = {1: "nivel 1", 2: "nivel 2", 3: "nivel 3", 4: "nivel 4 (STR)",
               5: "nivel 5 (STN 220 kV)", 6: "nivel 6 (STN 500 kV)"}
CONFIGURATIONS = ["Barra sencilla", "Barra sencilla y transferencia", "Doble barra",
                  "Interruptor y medio", "Anillo"]


def installed_value(amount: float) -> str:
    """12345678.9 -> '12.345.678,9' (the catalogue's form of ValorInstalado)."""
    whole, _, decimals = f"{amount:.2f}".partition(".")
    groups = []
    while len(whole) > 3:
        groups.insert(0, whole[-3:])
        whole = whole[:-3]
    groups.insert(0, whole)
    decimals = decimals.rstrip("0")
    return ".".join(groups) + ("," + decimals if decimals else "")


def plain_number(amount: float) -> str:
    """A number with '.' as decimal mark and no thousands separator."""
    text = f"{amount:.2f}".rstrip("0").rstrip(".")
    return text or "0"


def row(code, category, description, *, valor=None, costo=None, mva=None, tipo="",
        config="", area=None, bahia_celda="", bahia_celda_mc="", linea="", conductor=""):
    return {
        "Unidad Constructiva": code,
        "ValorInstalado": installed_value(valor) if valor is not None else "",
        "CostoInstalacion": plain_number(costo) if costo is not None else "",
        "ValorUnitMVA": plain_number(mva) if mva is not None else "",
        "Categoria": str(category),
        "DescripcionUC": description,
        "TipoUC": tipo,
        "Configuracion": config,
        "AreaReconocida": plain_number(area) if area is not None else "",
        "TipoBahiaCelda": bahia_celda,
        "TipoBahiaCeldaMC": bahia_celda_mc,
        "TipoLinea": linea,
        "EsConductor": str(conductor),
    }


def chapter14(rng: random.Random):
    rows = []
    # Power transformers, levels 2 to 5 (category 1): installation cost and value per MVA.
    for level in range(2, 6):
        for n in range(1, 31):
            mva = [2.5, 5, 7.5, 10, 12.5, 15, 20, 25, 30, 40, 50, 60, 90, 100, 150][(n - 1) % 15]
            windings = "tridevanado" if n > 20 else "bidevanado"
            rows.append(row(f"N{level}T{n}", 1,
                            f"Transformador de potencia {windings} {mva} MVA {LEVEL_NAMES[level]}",
                            costo=rng.uniform(8e7, 9e8), mva=rng.uniform(2.5e7, 9e7)))
    # Compensations (category 2).
    for level in range(2, 5):
        for n in range(1, 9):
            rows.append(row(f"N{level}C{n}", 2,
                            f"Compensación capacitiva {n * 5} MVAr {LEVEL_NAMES[level]}",
                            costo=rng.uniform(1e8, 6e8)))
    # Substation bays and cells (category 3), control houses and common modules (category 6).
    for level in range(2, 6):
        bay_or_cell = "Celda" if level == 2 else "Bahia"
        n = 0
        for config in CONFIGURATIONS[: (2 if level == 2 else 5)]:
            for tipo, text in [(bay_or_cell, "de línea"), ("Celda_Trafo" if level == 2 else
                                                           "Bahia_Trafo", "de transformador")]:
                n += 1
                word = "Celda" if bay_or_cell == "Celda" else "Bahía"
                rows.append(row(f"N{level}S{n}", 3, f"{word} {text}; {config.lower()}",
                                valor=rng.uniform(4e8, 3.5e9), tipo=tipo, config=config,
                                bahia_celda=bay_or_cell))
        if level >= 4:
            n += 1
            rows.append(row(f"N{level}S{n}", 3, "Bahía de transformador de conexión al STN",
                            valor=rng.uniform(1.5e9, 4e9), tipo="Bahia_Trafo_STN",
                            config="Interruptor y medio", bahia_celda="Bahia"))
        # Units of common modules counted as bays or cells.
        for mc in (["CeldaMC"] if level == 2 else ["BahiaMC", "BahiaReducida"]):
            n += 1
            rows.append(row(f"N{level}S{n}", 3, f"Unidad de módulo común ({mc})",
                            valor=rng.uniform(2e8, 9e8), tipo=bay_or_cell, config="Barra sencilla",
                            bahia_celda=bay_or_cell, bahia_celda_mc=mc))
        n = 40
        for kind in ["convencional", "encapsulada"]:
            n += 1
            rows.append(row(f"N{level}S{n}", 6, f"Casa de control {kind} (valor por m²)",
                            valor=rng.uniform(1.8e6, 4.5e6), tipo="CasaControl",
                            area=rng.choice([75, 112.5, 150, 187.5, 225])))
        for tipo, text in [("Modulo_Comun", "Módulo común"), ("MC_reducida", "Módulo común reducido"),
                           ("MC_interior", "Módulo común interior")]:
            n += 1
            rows.append(row(f"N{level}S{n}", 6, f"{text} {LEVEL_NAMES[level]}",
                            valor=rng.uniform(5e8, 2.5e9), tipo=tipo, config="Barra sencilla"))
    # Substation equipment (category 5) and control and communications (category 4).
    for level in range(2, 6):
        for n, text in enumerate(["Interruptor", "Seccionador", "Transformador de corriente",
                                  "Transformador de potencial", "Pararrayos", "Reconectador"], 1):
            rows.append(row(f"N{level}E{n}", 5, f"{text} {LEVEL_NAMES[level]}",
                            valor=rng.uniform(2e7, 4e8)))
        for n, text in enumerate(["Sistema de control de subestación", "Unidad terminal remota",
                                  "Equipo de comunicaciones", "Protección diferencial"], 1):
            rows.append(row(f"N{level}P{n}", 4, f"{text} {LEVEL_NAMES[level]}",
                            valor=rng.uniform(5e7, 6e8)))
    # Lines: overhead (category 7) and underground (category 8), levels 2 to 5.
    for level in range(2, 6):
        numbers = list(range(1, 21)) + ([93] if level == 4 else [])
        for n in numbers:
            underground = n % 5 == 0
            conductor = 0 if n % 4 == 1 and n != 93 else 1
            if conductor:
                text = f"Conductor {'XLPE' if underground else 'ACSR'} {rng.choice([2, 4, 266, 336, 477, 795])} kcmil por km"
            else:
                text = "Canalización por km" if underground else "Estructura de retención"
            rows.append(row(f"N{level}L{n}", 8 if underground else 7,
                            f"{text} {LEVEL_NAMES[level]}", valor=rng.uniform(3e7, 1.2e9),
                            linea="Subterranea" if underground else "Aerea", conductor=conductor))
    # Line equipment (category 9).
    for level in range(2, 5):
        for n, text in enumerate(["Reconectador de línea", "Seccionalizador", "Regulador de tensión",
                                  "Indicador de falla"], 1):
            rows.append(row(f"N{level}Q{n}", 9, f"{text} {LEVEL_NAMES[level]}",
                            valor=rng.uniform(1e7, 2e8)))
    # Control centre (category 10): master station units, with the master-station control house.
    for n in range(1, 16):
        if n == 13:
            rows.append(row("N0P13", 10, "Casa de control de estación maestra (valor por m²)",
                            valor=rng.uniform(2.5e6, 4e6), area=250))
        else:
            rows.append(row(f"N0P{n}", 10, f"Equipo de centro de control {n}",
                            valor=rng.uniform(5e7, 2e9)))
    for n in range(1, 6):
        rows.append(row(f"NCL{n}", 10, f"Licencia de software del centro de control {n}",
                        valor=rng.uniform(2e7, 5e8)))
    # Distribution transformers (category 11) and distribution network units (category 12), level 1.
    for n in range(1, 31):
        kva = [5, 10, 15, 25, 37.5, 45, 50, 75, 112.5, 150][(n - 1) % 10]
        phases = "monofásico" if n <= 10 else "trifásico"
        rows.append(row(f"N1T{n}", 11, f"Transformador de distribución {phases} {kva} kVA",
                        valor=rng.uniform(3e6, 6e7)))
    for n in range(1, 31):
        text = ["Red aérea trenzada", "Red aérea abierta", "Red subterránea", "Poste"][(n - 1) % 4]
        rows.append(row(f"N1L{n}", 12, f"{text} nivel 1 tipo {n}", valor=rng.uniform(5e6, 1.5e8)))
    return rows


def chapter15(rng: random.Random, general):
    """Units of levels 4 to 6 under "*S*": chapter-14 codes of levels 4 and 5 again
    (two of three kept, with other values) and level-6 codes found only here."""
    rows = []
    for unit in general:
        code = unit["Unidad Constructiva"]
        if code[1] not in "45" or rng.random() < 1 / 3:
            continue
        again = dict(unit)
        factor = rng.uniform(1.05, 1.35)
        for column in ["ValorInstalado", "CostoInstalacion", "ValorUnitMVA"]:
            if not again[column]:
                continue
            value = float(again[column].replace(".", "").replace(",", ".")) if column == \
                "ValorInstalado" else float(again[column])
            again[column] = installed_value(value * factor) if column == "ValorInstalado" \
                else plain_number(value * factor)
        rows.append(again)
    if not any(r["Unidad Constructiva"] == "N4L93" for r in rows):
        rows.append(next(dict(r) for r in general if r["Unidad Constructiva"] == "N4L93"))
    # Level 6 (500 kV) units, in chapter 15 only.
    for n in range(1, 11):
        rows.append(row(f"N6T{n}", 1, f"Autotransformador {150 + 50 * n} MVA {LEVEL_NAMES[6]}",
                        costo=rng.uniform(1e9, 3e9), mva=rng.uniform(3e7, 6e7)))
    for n, (tipo, text) in enumerate([("Bahia", "Bahía de línea"), ("Bahia_Trafo", "Bahía de transformador"),
                                      ("Bahia_Trafo_STN", "Bahía de transformador de conexión"),
                                      ("Bahia", "Bahía de acople")], 1):
        rows.append(row(f"N6S{n}", 3, f"{text}; interruptor y medio", valor=rng.uniform(4e9, 9e9),
                        tipo=tipo, config="Interruptor y medio", bahia_celda="Bahia"))
    rows.append(row("N6S5", 3, "Unidad de módulo común (BahiaMC)", valor=rng.uniform(1e9, 2e9),
                    tipo="Bahia", config="Interruptor y medio", bahia_celda="Bahia",
                    bahia_celda_mc="BahiaMC"))
    rows.append(row("N6S41", 6, "Casa de control convencional (valor por m²)",
                    valor=rng.uniform(3e6, 5e6), tipo="CasaControl", area=300))
    rows.append(row("N6S44", 6, f"Módulo común {LEVEL_NAMES[6]}", valor=rng.uniform(3e9, 6e9),
                    tipo="Modulo_Comun", config="Interruptor y medio"))
    for n in range(1, 9):
        underground = n == 8
        conductor = 0 if n in (1, 5) else 1
        text = ("Estructura de suspensión" if not conductor else
                f"Conductor {'XLPE' if underground else 'ACAR'} 500 kV por km")
        rows.append(row(f"N6L{n}", 8 if underground else 7, text, valor=rng.uniform(8e8, 3e9),
                        linea="Subterranea" if underground else "Aerea", conductor=conductor))
    for n in range(1, 4):
        rows.append(row(f"N6E{n}", 5, f"Equipo de subestación {LEVEL_NAMES[6]} {n}",
                        valor=rng.uniform(5e8, 1.5e9)))
    return rows


def write(path: Path, rows):
    with path.open("w", encoding="utf-8", newline="") as out:
        writer = csv.DictWriter(out, fieldnames=COLUMNS, delimiter=";", quotechar='"',
                                lineterminator="\n")
        writer.writeheader()
        writer.writerows(rows)


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).parent.parent / "app/aux_files"
    folder.mkdir(parents=True, exist_ok=True)
    rng = random.Random(20190101)
    general = chapter14(rng)
    write(folder / "UC_Capitulo14.csv", general)
    write(folder / "UC_Capitulo15.csv", chapter15(rng, general))
    print(f"{len(general)} unidades en el capítulo 14, escritas en {folder}")


if __name__ == "__main__":
    main()
