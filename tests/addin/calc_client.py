"""Drives a headless soffice through the QVR add-in's command URLs.

usage: calc_client.py <pipe name> <fixture> <calls folder>
Prints a JSON object: the Addons menu title, the number of designer calls after each
command, row 1 and some cells after the template, and row 1 and A2 after the template was
asked for on the protected sheet, and whether a hanging helper was stopped."""

import json
import os
import sys
import time

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.table import CellRangeAddress

PROTOCOL = "vnd.vantrix.qvraddin:"


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def connect(pipe):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", local)
    deadline = time.time() + 90
    while True:
        try:
            return resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except Exception:
            if time.time() > deadline:
                raise
            time.sleep(0.2)


def wait_for_call(calls, index):
    deadline = time.time() + 30
    marker = os.path.join(calls, "%d.done" % index)
    while not os.path.exists(marker):
        if time.time() > deadline:
            raise RuntimeError("the designer was not started for call %d" % index)
        time.sleep(0.05)


def close_and_end(doc, desktop):
    """Closes the document without saving and ends soffice."""
    doc.close(True)
    try:
        desktop.terminate()
    except Exception:
        pass  # the bridge goes away with soffice


def menu_title(ctx):
    provider = ctx.ServiceManager.createInstanceWithContext(
        "com.sun.star.configuration.ConfigurationProvider", ctx)
    node = provider.createInstanceWithArguments(
        "com.sun.star.configuration.ConfigurationAccess",
        (prop("nodepath", "/org.openoffice.Office.Addons/AddonUI/OfficeMenuBar"),))
    name = "com.vantrix.qvr.StandardAddin.Menu"
    return node.getByName(name).Title if node.hasByName(name) else None


def area(sheet_index, r1, c1, r2, c2):
    a = CellRangeAddress()
    a.Sheet, a.StartRow, a.StartColumn, a.EndRow, a.EndColumn = sheet_index, r1, c1, r2, c2
    return a


def main():
    pipe, fixture, calls = sys.argv[1:4]
    ctx = connect(pipe)
    smgr = ctx.ServiceManager
    desktop = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    result = {"menu": menu_title(ctx), "calls": []}
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(fixture), "_blank", 0,
                                       (prop("Hidden", True),))
    try:
        controller = doc.getCurrentController()
        sheet = doc.getSheets().getByIndex(0)
        frame = controller.getFrame()
        dispatcher = smgr.createInstanceWithContext("com.sun.star.frame.DispatchHelper", ctx)

        def run(command):
            dispatcher.executeDispatch(frame, PROTOCOL + command, "", 0, ())

        # One stray cell far down: the commands read only the rows they take, so it costs
        # nothing.
        sheet.getCellByPosition(9, 999999).setString("stray")
        calls_made = 0
        # PrintLine on row 3
        controller.select(sheet.getCellRangeByName("B3"))
        run("PrintLine")
        wait_for_call(calls, calls_made)
        calls_made += 1
        # PrintPage from anywhere
        controller.select(sheet.getCellRangeByName("A1"))
        run("PrintPage")
        wait_for_call(calls, calls_made)
        calls_made += 1
        # PrintSelect on A2 and B4:C4
        ranges = doc.createInstance("com.sun.star.sheet.SheetCellRanges")
        ranges.addRangeAddress(area(0, 1, 0, 1, 0), False)
        ranges.addRangeAddress(area(0, 3, 1, 3, 2), False)
        controller.select(ranges)
        run("PrintSelect")
        wait_for_call(calls, calls_made)
        calls_made += 1
        # PrintSelect on A4:C4, then B2:C2, then A2:B2 (row 2 twice): Calc merges the areas
        # and sorts them; the rows of the areas it reports, first to last row, are printed.
        ranges = doc.createInstance("com.sun.star.sheet.SheetCellRanges")
        for a in (area(0, 3, 0, 3, 2), area(0, 1, 1, 1, 2), area(0, 1, 0, 1, 1)):
            ranges.addRangeAddress(a, False)
        controller.select(ranges)
        result["calcAreas"] = [[a.StartRow + 1, a.EndRow + 1]
                               for a in controller.getSelection().getRangeAddresses()]
        run("PrintSelect")
        wait_for_call(calls, calls_made)
        calls_made += 1
        run("DesignLabel")
        wait_for_call(calls, calls_made)
        calls_made += 1
        run("PrintConfig")
        result["row1"] = [sheet.getCellByPosition(c, 0).getString() for c in range(5)]
        result["A2"] = sheet.getCellByPosition(0, 1).getString()
        result["A6"] = sheet.getCellByPosition(0, 5).getString()
        result["J1000000"] = sheet.getCellByPosition(9, 999999).getString()
        result["callCount"] = len([f for f in os.listdir(calls) if f.endswith(".done")])
        # A protected sheet: the template is refused and nothing is written.
        sheet.getCellByPosition(0, 1).setString("kept")
        sheet.protect("")
        run("PrintConfig")
        result["protectedRow1"] = [sheet.getCellByPosition(c, 0).getString() for c in range(5)]
        result["protectedA2"] = sheet.getCellByPosition(0, 1).getString()
        # A helper that hangs is stopped at the time limit: the command returns and the
        # helper never reaches its end.
        stall = os.path.join(os.path.dirname(calls), "stall")
        open(stall, "w").close()
        run("DesignLabel")
        result["stallStarted"] = os.path.exists(stall + ".started")
        result["stallFinished"] = os.path.exists(stall + ".finished")
        os.remove(stall)
    finally:
        close_and_end(doc, desktop)
    print(json.dumps(result, ensure_ascii=False))


if __name__ == "__main__":
    main()
