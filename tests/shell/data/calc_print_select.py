"""Fills a new Calc sheet in a headless soffice, selects cell areas and runs the QVR add-in's
"PrintSelect" command on them, then waits until the designer it starts has ended.

usage: calc_print_select.py <pipe name> <calls folder> <sheet>
<sheet> is JSON: {"cells": [[row 1 texts], [row 2 texts], ...],
                  "select": [[first row, first column, last row, last column], ...]}
with 0-based rows and columns. Prints a JSON object: the cell texts as Calc holds them."""

import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "addin"))
from calc_client import PROTOCOL, area, close_and_end, connect, prop, wait_for_call  # noqa: E402


def main():
    pipe, calls, sheet_json = sys.argv[1:4]
    wanted = json.loads(sheet_json)
    ctx = connect(pipe)
    smgr = ctx.ServiceManager
    desktop = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0,
                                       (prop("Hidden", True),))
    result = {}
    try:
        sheet = doc.getSheets().getByIndex(0)
        for r, texts in enumerate(wanted["cells"]):
            for c, text in enumerate(texts):
                sheet.getCellByPosition(c, r).setString(text)
        ranges = doc.createInstance("com.sun.star.sheet.SheetCellRanges")
        for r1, c1, r2, c2 in wanted["select"]:
            ranges.addRangeAddress(area(0, r1, c1, r2, c2), False)
        controller = doc.getCurrentController()
        controller.select(ranges)
        dispatcher = smgr.createInstanceWithContext("com.sun.star.frame.DispatchHelper", ctx)
        dispatcher.executeDispatch(controller.getFrame(), PROTOCOL + "PrintSelect", "", 0, ())
        wait_for_call(calls, 0)
        result["cells"] = [[sheet.getCellByPosition(c, r).getString() for c in range(len(texts))]
                           for r, texts in enumerate(wanted["cells"])]
    finally:
        close_and_end(doc, desktop)
    print(json.dumps(result, ensure_ascii=False))


if __name__ == "__main__":
    main()
