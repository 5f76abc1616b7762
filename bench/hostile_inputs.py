"""Writes the hostile workbooks of bench_hostile.sh into a folder: a zip bomb,
a sheet of a million empty rows with one value at the end, a sheet as wide as
the format allows, and an upload of the largest size the server accepts. Given
an inventory workbook too, also writes each hostile sheet in the place of the
inventory's first sheet ("<name>_inventario.xlsx"), so that a valuation reads it."""
import os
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


FIRST_SHEET = 'formato2_basicaSE'


def sheet_part(z, sheet_name):
    import re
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


if __name__ == '__main__':
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    cases = {'bomba.xlsx': (bomb, zipfile.ZIP_DEFLATED),
             'millon_filas_vacias.xlsx': (million_empty_rows, zipfile.ZIP_DEFLATED),
             'hoja_ancha.xlsx': (wide, zipfile.ZIP_DEFLATED),
             'subida_150MiB.xlsx': (largest_upload, zipfile.ZIP_STORED)}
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
