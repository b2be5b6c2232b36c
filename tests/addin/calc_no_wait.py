"""Runs the QVR add-in's four designer commands in a headless soffice, each timed from the
dispatch until it returns, while the designers they start stay open.

usage: calc_no_wait.py <pipe name> <fixture>
Prints one JSON line: [{"command": name, "seconds": time the dispatch took}, ...], then waits
for a line on standard input before it closes the document and ends soffice."""

import json
import os
import sys
import time

import uno

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calc_client import PROTOCOL, area, close_and_end, connect, prop  # noqa: E402


def main():
    pipe, fixture = sys.argv[1:3]
    ctx = connect(pipe)
    smgr = ctx.ServiceManager
    desktop = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(fixture), "_blank", 0, (prop("Hidden", True),))
    try:
        controller = doc.getCurrentController()
        sheet = doc.getSheets().getByIndex(0)
        frame = controller.getFrame()
        dispatcher = smgr.createInstanceWithContext("com.sun.star.frame.DispatchHelper", ctx)
        ranges = doc.createInstance("com.sun.star.sheet.SheetCellRanges")
        ranges.addRangeAddress(area(0, 1, 0, 1, 0), False)
        ranges.addRangeAddress(area(0, 3, 1, 3, 2), False)
        selections = {
            "PrintLine": sheet.getCellRangeByName("B3"),
            "PrintPage": sheet.getCellRangeByName("A1"),
            "PrintSelect": ranges,
            "DesignLabel": None,
        }
        timings = []
        for command, selection in selections.items():
            if selection is not None:
                controller.select(selection)
            start = time.monotonic()
            dispatcher.executeDispatch(frame, PROTOCOL + command, "", 0, ())
            timings.append({"command": command, "seconds": time.monotonic() - start})
        print(json.dumps(timings), flush=True)
        sys.stdin.readline()
    finally:
        close_and_end(doc, desktop)


if __name__ == "__main__":
    main()
