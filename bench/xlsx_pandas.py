"""The same workbook through Python, for bench_xlsx.sh:
   xlsx_pandas.py read FILE        pandas.read_excel (openpyxl)
   xlsx_pandas.py write FILE OUT   XlsxWriter in constant-memory mode, writing the table read
Run with Debian's /usr/bin/python3 (pandas, openpyxl and xlsxwriter packages). Prints key=value lines."""
import math
import sys
import time

import pandas as pd


def main(argv):
    mode, path = argv[0], argv[1]
    if mode == "read":
        start = time.perf_counter()
        frame = pd.read_excel(path, engine="openpyxl")
        print(f"pandas_read_seconds={time.perf_counter() - start:.3f}")
        print(f"pandas_rows={len(frame)}")
        return 0
    if mode == "write":
        import xlsxwriter
        frame = pd.read_excel(path, engine="openpyxl")
        header = [str(c) for c in frame.columns]
        rows = [[None if isinstance(v, float) and math.isnan(v) else v for v in row]
                for row in frame.itertuples(index=False, name=None)]
        start = time.perf_counter()
        book = xlsxwriter.Workbook(argv[2], {"constant_memory": True})
        sheet = book.add_worksheet("Datos")
        sheet.write_row(0, 0, header)
        for r, row in enumerate(rows, start=1):
            sheet.write_row(r, 0, row)
        book.close()
        print(f"xlsxwriter_write_seconds={time.perf_counter() - start:.3f}")
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
