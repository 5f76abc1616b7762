#!/usr/bin/python3
"""Both downloads of the example operator, opened by a real spreadsheet program.

Values the example inputs (valorador valorar), summarises the valued workbook
(valorador resumir) and has Gnumeric's ssconvert read both files:

- as CSV, compared cell by cell with the program's own reading of the file
  (valorador leer --json): names, texts, numbers (the same double) and empty
  cells;
- as Gnumeric's own XML, to see what a user sees: every header bold on a fill
  with a bottom border and wrapped; the number formats of the valued file's
  columns; on the summary the header row and the category column frozen, the
  categories in bold, the values with thousands separators and two decimals,
  fitted widths and the extra year columns headed by numbers; on the valued file
  no frozen panes and no column widths; the title and the description naming
  each input with its digest.

Two runs on the same inputs must give the same bytes. A file ssconvert refuses,
or reads differently, fails the test; so does anything ssconvert prints that is
not the desktop's usual noise on a machine without a display.

    check_downloads.py VALORADOR EXAMPLES_DIR
"""
import csv
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

GNM = "{http://www.gnumeric.org/v10.dtd}"
DC = "{http://purl.org/dc/elements/1.1/}"
XLSX_IMPORTER = "Gnumeric_Excel:xlsx"
GNUMERIC_STRING = "60"
GNUMERIC_FLOAT = "40"

# What the desktop libraries print when there is no display or session bus.
HARMLESS = re.compile(
    r"^\s*$|^\(ssconvert:\d+\): (GLib|GLib-GObject|GLib-GIO|Gtk|Gdk|GdkPixbuf|dconf|GVFS)"
    r"[-\w]*-(WARNING|Message)|cannot open display|Failed to connect to the session bus")

MONEY, SHARE, WHOLE, GENERAL = "#,##0.00", "0.0###", "0", "General"
# Columns of the valued workbook and the format a user must see in them.
VALUED_FORMATS = {
    "ValorReconocido": MONEY, "ValorInstalado": MONEY, "CostoInstalacion": MONEY,
    "ValorUnitMVA": MONEY, "CR": MONEY,
    "FactorValorReconocido": SHARE, "FactorSecundarioVerif": SHARE, "CRAcal": SHARE,
    "RPP": SHARE, "Factor44": SHARE, "Fracción costo": SHARE,
    "Año entrada operación": WHOLE, "Año salida operación": WHOLE,
    "Año entrada operación BRAFO": WHOLE, "VUcal": WHOLE, "Num_Bahias": WHOLE,
    "Cantidad INVTR": WHOLE,
    "NT": GENERAL, "IUS": GENERAL, "Categoria": GENERAL, "Capacidad": GENERAL,
}
# Texts that the program's reading rules read as an empty cell.
MISSING_MARKERS = {"", "#N/A", "#N/A N/A", "#NA", "-1.#IND", "-1.#QNAN", "-NaN", "-nan", "1.#IND",
                   "1.#QNAN", "<NA>", "N/A", "NA", "NULL", "NaN", "None", "n/a", "nan", "null"}
# The quantity of a line unit is a length; of line equipment, a count.
SHEET_FORMATS = {("formato7_UC_lineas", "Cantidad"): SHARE,
                 ("formato8_UC_eq_linea", "Cantidad"): WHOLE}

failures = []


def fail(message):
    failures.append(message)
    print("FALLO: " + message)


def run(command, env=None):
    done = subprocess.run(command, capture_output=True, text=True, env=env)
    if done.returncode != 0:
        sys.exit("la orden %s terminó con %d:\n%s%s" % (command, done.returncode, done.stdout,
                                                       done.stderr))
    return done


def ssconvert(source, target, env, *options):
    done = run(["ssconvert", "-I", XLSX_IMPORTER, *options, source, target], env)
    for line in (done.stdout + done.stderr).splitlines():
        if not HARMLESS.search(line):
            fail("ssconvert dice sobre %s: %s" % (os.path.basename(source), line))


def our_reading(valorador, path):
    return json.loads(run([valorador, "leer", path, "--json"]).stdout)


def compare_csv(path, reading, work, env):
    """Every cell that ssconvert reads equals the cell we read."""
    folder = tempfile.mkdtemp(dir=work)
    ssconvert(path, os.path.join(folder, "%n.csv"), env, "-S")
    for index, (sheet, table) in enumerate(reading.items()):
        with open(os.path.join(folder, "%d.csv" % index), newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f))
        want = [table["columns"]] + table["rows"]
        if len(rows) != len(want):
            fail("%s/%s: ssconvert lee %d filas, nosotros %d" % (path, sheet, len(rows), len(want)))
            continue
        for r, (got_row, want_row) in enumerate(zip(rows, want)):
            got_row = got_row + [""] * (len(want_row) - len(got_row))
            if len(got_row) != len(want_row):
                fail("%s/%s fila %d: %d celdas, esperadas %d" % (path, sheet, r + 1,
                                                                len(got_row), len(want_row)))
                continue
            for c, (got, cell) in enumerate(zip(got_row, want_row)):
                if not same_cell(got, cell, header=r == 0):
                    fail("%s/%s fila %d columna %d: ssconvert lee %r, nosotros %r" %
                         (os.path.basename(path), sheet, r + 1, c + 1, got, cell))


def same_cell(got, cell, header):
    if header:
        return got == cell
    if cell is None:
        return got in MISSING_MARKERS
    kind, value = next(iter(cell.items()))
    if kind == "s":
        return got == value
    try:
        return float(got) == float(value)  # the same double, bit for bit
    except ValueError:
        return False


class GnumericSheet:
    """One sheet of Gnumeric's XML: its style regions, cells, panes and widths."""

    def __init__(self, element):
        self.name = element.findtext(GNM + "Name")
        self.regions = []
        for region in element.iter(GNM + "StyleRegion"):
            box = tuple(int(region.get(k)) for k in ("startCol", "startRow", "endCol", "endRow"))
            self.regions.append((box, region.find(GNM + "Style")))
        self.cells = {(int(c.get("Row")), int(c.get("Col"))): c for c in element.iter(GNM + "Cell")}
        self.frozen = element.find(GNM + "SheetLayout/" + GNM + "FreezePanes")
        self.widths = [c for c in element.iter(GNM + "ColInfo") if c.get("HardSize") == "1"]

    def style(self, row, column):
        for (c0, r0, c1, r1), style in self.regions:
            if c0 <= column <= c1 and r0 <= row <= r1:
                return style
        raise AssertionError("%s: sin estilo en fila %d columna %d" % (self.name, row, column))

    def bold(self, row, column):
        return self.style(row, column).find(GNM + "Font").get("Bold") == "1"


def gnumeric_book(path, work, env):
    target = os.path.join(tempfile.mkdtemp(dir=work), "libro.gnumeric")
    ssconvert(path, target, env)
    with gzip.open(target) as f:
        root = ET.parse(f).getroot()
    meta = root.find(".//{urn:oasis:names:tc:opendocument:xmlns:office:1.0}meta")
    return [GnumericSheet(s) for s in root.iter(GNM + "Sheet")], meta


def check_header(sheet, width):
    for column in range(width):
        style = sheet.style(0, column)
        border = style.find(GNM + "StyleBorder/" + GNM + "Bottom")
        if not (sheet.bold(0, column) and style.get("WrapText") == "1" and
                style.get("Shade") == "1" and border is not None and border.get("Style") != "0"):
            fail("%s: el encabezado de la columna %d no es negrita, envuelto, con fondo y "
                 "borde inferior" % (sheet.name, column + 1))


def check_valued(sheets, reading):
    for sheet in sheets:
        table = reading[sheet.name]
        check_header(sheet, len(table["columns"]))
        if sheet.frozen is not None or sheet.widths:
            fail("%s: el libro valorado no lleva paneles inmovilizados ni anchos" % sheet.name)
        for c, name in enumerate(table["columns"]):
            want = SHEET_FORMATS.get((sheet.name, name), VALUED_FORMATS.get(name))
            if want is None:
                continue
            for r, row in enumerate(table["rows"], start=1):
                if row[c] is None or "s" in row[c]:
                    continue
                shown = sheet.style(r, c).get("Format")
                if shown != want:
                    fail("%s fila %d \"%s\": formato %r, se espera %r" % (sheet.name, r + 1, name,
                                                                         shown, want))
                    break


def check_summary(sheets, reading):
    for sheet in sheets:
        table = reading[sheet.name]
        width = len(table["columns"])
        check_header(sheet, width)
        if sheet.frozen is None or sheet.frozen.get("UnfrozenTopLeft") != "B2":
            fail("%s: el encabezado y la columna Categoria no están inmovilizados" % sheet.name)
        if not sheet.widths:
            fail("%s: las columnas del resumen no tienen su ancho" % sheet.name)
        for c, name in enumerate(table["columns"]):
            kind = sheet.cells[(0, c)].get("ValueType")
            numeric = c > 0 and not name.startswith("Año")
            if kind != (GNUMERIC_FLOAT if numeric else GNUMERIC_STRING):
                fail("%s: el encabezado %r %s" % (sheet.name, name,
                                                  "debe ser un número" if numeric else "es texto"))
        for r, row in enumerate(table["rows"], start=1):
            if not sheet.bold(r, 0):
                fail("%s fila %d: la categoría no tiene el aspecto del encabezado" % (sheet.name,
                                                                                     r + 1))
            for c in range(1, width):
                if row[c] is not None and sheet.style(r, c).get("Format") != MONEY:
                    fail("%s fila %d columna %d: el valor no tiene separador de miles y dos "
                         "decimales" % (sheet.name, r + 1, c + 1))


def short_digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()[:12]


def check_properties(path, meta, title, inputs, program):
    if meta is None or meta.findtext(DC + "title") != title:
        fail("%s: el título no es %r" % (path, title))
        return
    description = meta.findtext(DC + "description") or ""
    for name, source in inputs:
        if "%s (SHA-256 %s)" % (name, short_digest(source)) not in description:
            fail("%s: la descripción no nombra %s con su resumen: %r" % (path, name, description))
    with zipfile.ZipFile(path) as book:
        app = book.read("docProps/app.xml").decode()
        core = book.read("docProps/core.xml").decode()
    if "<Application>" + program + "</Application>" not in app:
        fail("%s: la aplicación no es %r" % (path, program))
    if "dcterms:created" in core or "dcterms:modified" in core:
        fail("%s: el archivo lleva una fecha" % path)


def main():
    valorador, examples = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
    if shutil.which("ssconvert") is None:
        sys.exit("No se encuentra ssconvert (paquete gnumeric de Debian).")
    work = tempfile.mkdtemp(prefix="brae-hoja-")
    try:
        env = dict(os.environ, HOME=work, GSETTINGS_BACKEND="memory", NO_AT_BRIDGE="1")
        env.pop("DISPLAY", None)
        bra0 = os.path.join(examples, "BRA0.xlsx")
        listas = os.path.join(examples, "Listas.xlsx")
        inventory = os.path.join(examples, "ORDEMO_inventario_BRAE.xlsx")
        catalogues = os.path.join(os.path.dirname(examples), "app", "aux_files")
        valued = os.path.join(work, "ORDEMO_BRAE_activos_valorados.xlsx")
        summary = os.path.join(work, "ORDEMO_resumen_valoraciones.xlsx")
        again = os.path.join(work, "otra_vez.xlsx")
        for target in (valued, again):
            run([valorador, "valorar", "--bra0", bra0, "--listas", listas, "--inventario",
                 inventory, "--salida", target])
        with open(valued, "rb") as a, open(again, "rb") as b:
            if a.read() != b.read():
                fail("dos valoraciones de las mismas entradas no dan los mismos bytes")
        run([valorador, "resumir", "--inventario", valued, "--salida", summary])
        # The first line of --version is "valorador <version>"; the catalogues follow.
        version = run([valorador, "--version"]).stdout.splitlines()[0].split()[-1]
        program = "Valorador BRAE " + version

        for path in (valued, summary):
            compare_csv(path, our_reading(valorador, path), work, env)

        sheets, meta = gnumeric_book(valued, work, env)
        check_valued(sheets, our_reading(valorador, valued))
        check_properties(valued, meta, "Inventario BRAE valorado",
                         [(os.path.basename(p), p) for p in (inventory, bra0, listas)] +
                         [("UC_Capitulo14.csv", os.path.join(catalogues, "UC_Capitulo14.csv")),
                          ("UC_Capitulo15.csv", os.path.join(catalogues, "UC_Capitulo15.csv"))],
                         program)
        if "catálogos de muestra" not in (meta.findtext(DC + "description") or ""):
            fail("la descripción no dice que los catálogos son los de muestra")

        sheets, meta = gnumeric_book(summary, work, env)
        check_summary(sheets, our_reading(valorador, summary))
        check_properties(summary, meta, "Resumen de valoraciones",
                         [(os.path.basename(valued), valued)], program)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        sys.exit("%d comprobaciones fallaron" % len(failures))
    print("ssconvert lee los dos libros como los leemos, con su aspecto")


if __name__ == "__main__":
    main()
