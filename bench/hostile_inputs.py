"""Writes the hostile workbooks of bench_hostile.sh into a folder: a zip bomb,
a sheet of a million empty rows with one value at the end, a sheet as wide as
the format allows, an upload of the largest size the server accepts, and a
sheet of 100,000 distinct texts of 32,767 characters. Given an inventory
workbook too, also writes each hostile sheet in the place of the inventory's
first sheet ("<name>_inventario.xlsx"), so that a valuation reads it; and two
workbooks of a few kilobytes that once asked for gigabytes: twelve sparse
sheets named as the inventory's ("dispersas.xlsx"), and the inventory with
3000 BRAFO and 3000 INVA rows of compensations sharing an identifier that no
BRA0 holds ("cruce_nxn_inventario.xlsx")."""
import os
import random
import re
import sys
import zipfile

RELS = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="r1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
        'relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')
BOOK = ('<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
        '<sheets><sheet name="Hoja1" sheetId="1" r:id="s1"/></sheets></workbook>')
BOOK_RELS = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
             '<Relationship Id="s1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
             'relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
HEAD = ('<?xml version="1.0" encoding="UTF-8"?><worksheet '
        'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>')
TAIL = '</sheetData></worksheet>'


def workbook(path, write_sheet, method=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(path, 'w', method, compresslevel=9 if method else None) as z:
        z.writestr('_rels/.rels', RELS)
        z.writestr('xl/workbook.xml', BOOK)
        z.writestr('xl/_rels/workbook.xml.rels', BOOK_RELS)
        with z.open('xl/worksheets/sheet1.xml', 'w', force_zip64=True) as sheet:
            write_sheet(sheet)


def bomb(sheet):
    # A valid header row, then 6 GiB of spaces between elements: 1000:1 deflated.
    sheet.write((HEAD + '<row r="1"><c r="A1" t="inlineStr"><is><t>x</t></is></c></row>').encode())
    block = b' ' * (64 << 20)
    for _ in range(96):
        sheet.write(block)
    sheet.write(TAIL.encode())


def million_empty_rows(sheet):
    sheet.write((HEAD + '<row r="1"><c r="A1" t="inlineStr"><is><t>Valor</t></is></c></row>').encode())
    rows = ''.join('<row r="%d"/>' % r for r in range(2, 1048576))
    sheet.write(rows.encode())
    sheet.write(('<row r="1048576"><c r="A1048576"><v>42</v></c></row>' + TAIL).encode())


def column_name(c):
    name = ''
    while c > 0:
        c, rest = divmod(c - 1, 26)
        name = chr(65 + rest) + name
    return name


def wide(sheet):
    sheet.write(HEAD.encode())
    for r in range(1, 101):
        cells = ''.join('<c r="%s%d"><v>%d</v></c>' % (column_name(c), r, c) for c in range(1, 16385))
        sheet.write(('<row r="%d">' % r + cells + '</row>').encode())
    sheet.write(TAIL.encode())


def largest_upload(sheet):
    # Stored, not deflated, random-looking texts: 150 MiB of zip on the wire.
    sheet.write(HEAD.encode())
    target = 149 << 20
    written = 0
    r = 1
    while written < target:
        text = os.urandom(3000).hex()
        row = '<row r="%d"><c r="A%d" t="inlineStr"><is><t>%s</t></is></c></row>' % (r, r, text)
        sheet.write(row.encode())
        written += len(row)
        r += 1
    sheet.write(TAIL.encode())


def long_texts(sheet):
    # Distinct texts of the longest length a cell holds, deflating about 75:1
    # (a letter of its own every 256): 44 MB that would hold 3.3 GB of texts.
    sheet.write((HEAD + '<row r="1"><c r="A1" t="inlineStr"><is><t>Texto</t></is></c></row>').encode())
    rng = random.Random(16)
    for r in range(2, 100002):
        text = bytearray(b'x' * 32767)
        for i in range(0, len(text), 256):
            text[i] = rng.randrange(97, 123)
        sheet.write(('<row r="%d"><c r="A%d" t="inlineStr"><is><t>' % (r, r)).encode() + bytes(text) +
                    b'</t></is></c></row>')
    sheet.write(TAIL.encode())


INVENTORY_SHEETS = ['formato1_proyectosInversion', 'formato2_basicaSE', 'formato3_basicaLineas',
                    'formato4_UC_transformadores', 'formato5_UC_compensaciones', 'formato6_UC_SE',
                    'formato7_UC_lineas', 'formato8_UC_eq_linea', 'formato9_UC_equipos_SE',
                    'formato10_CC', 'formato11_trafos_N1', 'formato12_redes_N1']


def sparse_sheets(path):
    # Each sheet holds A1 and CQ1048576 only: 1,048,576 rows by 95 columns.
    rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('_rels/.rels', RELS)
        z.writestr('xl/workbook.xml', BOOK.replace(
            '<sheet name="Hoja1" sheetId="1" r:id="s1"/>',
            ''.join('<sheet name="%s" sheetId="%d" r:id="s%d"/>' % (name, i, i)
                    for i, name in enumerate(INVENTORY_SHEETS, 1))))
        z.writestr('xl/_rels/workbook.xml.rels', BOOK_RELS.replace(
            '<Relationship Id="s1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>' % rel,
            ''.join('<Relationship Id="s%d" Type="%s/worksheet" Target="worksheets/sheet%d.xml"/>'
                    % (i, rel, i) for i in range(1, len(INVENTORY_SHEETS) + 1))))
        for i in range(1, len(INVENTORY_SHEETS) + 1):
            z.writestr('xl/worksheets/sheet%d.xml' % i, HEAD +
                       '<row r="1"><c r="A1" t="inlineStr"><is><t>a</t></is></c></row>'
                       '<row r="1048576"><c r="CQ1048576"><v>1</v></c></row>' + TAIL)


FIRST_SHEET = 'formato2_basicaSE'


def sheet_part(z, sheet_name):
    book = z.read('xl/workbook.xml').decode()
    rels = z.read('xl/_rels/workbook.xml.rels').decode()
    rid = re.search(r'<sheet [^>]*name="%s"[^>]*r:id="([^"]+)"' % sheet_name, book).group(1)
    target = re.search(r'<Relationship [^>]*Id="%s"[^>]*Target="([^"]+)"' % rid, rels)
    if target is None:
        target = re.search(r'<Relationship [^>]*Target="([^"]+)"[^>]*Id="%s"' % rid, rels)
    target = target.group(1).lstrip('/')
    return target if target.startswith('xl/') else 'xl/' + target


def embed(hostile, inventory, out):
    with zipfile.ZipFile(inventory) as source, zipfile.ZipFile(hostile) as bad, \
            zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
        part = sheet_part(source, FIRST_SHEET)
        for info in source.infolist():
            if info.filename != part:
                z.writestr(info, source.read(info.filename))
        bad_info = bad.getinfo('xl/worksheets/sheet1.xml')
        info = zipfile.ZipInfo(part)
        info.compress_type = bad_info.compress_type  # a bomb stays deflated
        with bad.open(bad_info) as data, z.open(info, 'w', force_zip64=True) as sheet:
            while True:
                block = data.read(16 << 20)
                if not block:
                    break
                sheet.write(block)


def repeated_identifier(inventory, out, repeats=3000):
    # n BRAFO and n INVA rows of one identifier the BRA0 lacks: the BRAFO
    # cross-reference would give n x n rows (9 million for 3000).
    with zipfile.ZipFile(inventory) as source, zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
        part = sheet_part(source, 'formato5_UC_compensaciones')
        for info in source.infolist():
            if info.filename != part:
                z.writestr(info, source.read(info.filename))
        xml = source.read(part).decode()
        template = re.search(r'<row r="2">(.*?)</row>', xml).group(1)
        rest = template[template.index('<c r="C2"'):]
        last = max(int(r) for r in re.findall(r'<row r="(\d+)"', xml))
        rows = []
        for n, kind in enumerate(['BRAFO'] * repeats + ['INVA'] * repeats, last + 1):
            rows.append('<row r="%d"><c r="A%d" t="inlineStr"><is><t>%s</t></is></c>'
                        '<c r="B%d" t="inlineStr"><is><t>IUA-REPETIDO</t></is></c>%s</row>'
                        % (n, n, kind, n, re.sub(r' r="([A-Z]+)2"', r' r="\g<1>%d"' % n, rest)))
        xml = xml.replace('</sheetData>', ''.join(rows) + '</sheetData>')
        xml = re.sub(r'<dimension [^>]*/>', '', xml)
        z.writestr(part, xml)


if __name__ == '__main__':
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    cases = {'bomba.xlsx': (bomb, zipfile.ZIP_DEFLATED),
             'millon_filas_vacias.xlsx': (million_empty_rows, zipfile.ZIP_DEFLATED),
             'hoja_ancha.xlsx': (wide, zipfile.ZIP_DEFLATED),
             'subida_150MiB.xlsx': (largest_upload, zipfile.ZIP_STORED),
             'textos_largos.xlsx': (long_texts, zipfile.ZIP_DEFLATED)}
    for name, (write_sheet, method) in cases.items():
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            workbook(path, write_sheet, method)
        print('%s: %d bytes' % (name, os.path.getsize(path)))
        if len(sys.argv) > 2:
            embedded = os.path.join(folder, name[:-5] + '_inventario.xlsx')
            if not os.path.exists(embedded):
                embed(path, sys.argv[2], embedded)
            print('%s: %d bytes' % (os.path.basename(embedded), os.path.getsize(embedded)))
    path = os.path.join(folder, 'dispersas.xlsx')
    if not os.path.exists(path):
        sparse_sheets(path)
    print('dispersas.xlsx: %d bytes' % os.path.getsize(path))
    if len(sys.argv) > 2:
        path = os.path.join(folder, 'cruce_nxn_inventario.xlsx')
        if not os.path.exists(path):
            repeated_identifier(sys.argv[2], path)
        print('cruce_nxn_inventario.xlsx: %d bytes' % os.path.getsize(path))
