"""Prints what a spreadsheet holds, as openpyxl (not our writer) reads it: one JSON object.

Usage: python3 xlsx_cells.py FILE.xlsx
"""
import json
import sys

import openpyxl


def main(path):
    book = openpyxl.load_workbook(path)
    sheets = []
    for ws in book.worksheets:
        rows = []
        for row in ws.iter_rows():
            cells = []
            for c in row:
                if c.value is None:
                    continue
                numeric = isinstance(c.value, (int, float)) and not isinstance(c.value, bool)
                cells.append({
                    "col": c.column - 1,
                    "numeric": numeric,
                    "value": c.value if numeric else str(c.value),
                    "bold": bool(c.font and c.font.b),
                    "format": c.number_format,
                })
            r = row[0].row if row else 0
            dim = ws.row_dimensions.get(r) if r else None
            rows.append({
                "row": r - 1,
                "level": (dim.outlineLevel or 0) if dim is not None else 0,
                "cells": cells,
            })
        widths = {}
        for letter, dim in ws.column_dimensions.items():
            if dim.width:
                widths[letter] = dim.width
        props = ws.sheet_properties
        sheets.append({
            "title": ws.title,
            "orientation": ws.page_setup.orientation,
            "fitToPage": bool(props.pageSetUpPr is not None and props.pageSetUpPr.fitToPage),
            # An absent fitToWidth / fitToHeight means 1 in the file format.
            "fitToWidth": 1 if ws.page_setup.fitToWidth is None else int(ws.page_setup.fitToWidth),
            "fitToHeight": 1 if ws.page_setup.fitToHeight is None else int(ws.page_setup.fitToHeight),
            "printTitleRows": ws.print_title_rows,
            "freeze": ws.freeze_panes,
            "widths": widths,
            "rows": rows,
        })
    json.dump({"title": book.properties.title, "sheets": sheets}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
