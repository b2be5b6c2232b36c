// The sheet snapshot the Calc glue hands to the helper: cell values as text, areas and
// writes; and one helper run from snapshot to answer.

#include "tests/addin/AddinTestSupport.h"

#include "tests/addin/LibreOfficeSupport.h"
#include "tests/common/TestSupport.h"

#include "addin/AddinHelper.h"

#include <QElapsedTimer>
#include <QThread>

#include <QLocale>

using namespace addintest;

namespace {

// Reports the parser's error text as a test failure. It returns the pointer even when null, so
// callers must assert on it before use.
std::unique_ptr<SnapshotSheet> Parse(const QByteArray& json) {
    QString error;
    auto sheet = SnapshotSheet::FromJson(json, error);
    EXPECT_TRUE(sheet) << error.toStdString();
    return sheet;
}

TEST(SnapshotSheet, CellValuesAsText) {
    // With nullDate 1899-12-30, serial 45000 is 2023-03-15 and 45000.5 adds noon. Numbers are
    // shown with at most 15 significant digits, so 0.30000000000000004 reads as "0.3". Negative
    // zero reads as "0", an error cell as its text, and null as empty.
    const QByteArray json = R"({"worksheet": true, "rows": 100, "columns": 10,
        "used": [1, 1, 1, 9], "cursor": null, "selection": null, "nullDate": [1899, 12, 30],
        "cells": [["text", 2.0, 2.5, 0.30000000000000004, 1e20, -0.0, {"date": 45000},
                   {"date": 45000.5}, {"error": "#N/A"}, null]]})";
    auto sheet = Parse(json);
    ASSERT_TRUE(sheet);
    // Dates follow the system locale's short format. The expected day is formatted the same way,
    // so the test holds under any locale.
    const QLocale locale = QLocale::system();
    const QString day = locale.toString(QDate(2023, 3, 15), QLocale::ShortFormat);
    const QStringList expected = {"text", "2", "2.5", "0.3", "1E+20", "0", day, day + " 12:00:00",
                                  "#N/A", ""};
    for (int c = 1; c <= 10; ++c)
        EXPECT_EQ(sheet->CellText(1, c), expected[c - 1]) << c;
    // A row past the snapshot's cells reads as empty, not as a failure.
    EXPECT_EQ(sheet->CellText(2, 1), ""); // outside the snapshot
    // A serial below one has no day part, so only the time is shown: 0.25 of a day is 06:00.
    EXPECT_EQ(DateCellText(0.25, QDate(1899, 12, 30)), "06:00:00");
    EXPECT_EQ(NumberCellText(-1234567.125), "-1234567.125");
    // 123456789012345678 has 18 digits. It is rounded to 15 significant digits and shown in
    // exponent form.
    EXPECT_EQ(NumberCellText(123456789012345678.0), "1.23456789012346E+17");
    int row = 0, column = 0;
    // A null cursor and a null selection make both queries fail, rather than report a default
    // cell.
    EXPECT_FALSE(sheet->ActiveCell(row, column));
    std::vector<CellArea> areas;
    EXPECT_FALSE(sheet->SelectionAreas(areas));
}

TEST(SnapshotSheet, AreasCursorAndWrites) {
    auto sheet = Parse(R"({"worksheet": true, "rows": 50, "columns": 5, "used": [3, 3, 10, 5],
        "cursor": [4, 2], "selection": [[3, 1, 4, 1], [8, 3, 8, 3]],
        "cells": [["h"], [], [null, null, "x"]]})");
    ASSERT_TRUE(sheet);
    int row = 0, column = 0;
    ASSERT_TRUE(sheet->ActiveCell(row, column));
    EXPECT_EQ(std::pair(row, column), std::pair(4, 2));
    std::vector<CellArea> areas;
    ASSERT_TRUE(sheet->SelectionAreas(areas));
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[1].firstRow, 8);
    EXPECT_EQ(areas[1].lastColumn, 3);
    CellArea used;
    ASSERT_TRUE(sheet->UsedRange(used));
    EXPECT_EQ(used.lastRow, 10);

    // Setting a cell to empty is still recorded as a write. That is why two writes remain below.
    sheet->SetCellText(3, 3, "");
    sheet->SetCellText(20, 5, "far");
    // Row 51 is past the snapshot's 50 rows, so it is neither stored nor sent back.
    sheet->SetCellText(51, 1, "outside"); // beyond the sheet: ignored
    EXPECT_EQ(sheet->CellText(3, 3), "");
    EXPECT_EQ(sheet->CellText(20, 5), "far");
    ASSERT_EQ(sheet->Writes().size(), 2u);
    // The writes keep their call order, so index 1 is the "far" cell at row 20, column 5.
    const Json::Value writes = sheet->WritesJson()["writes"];
    EXPECT_EQ(writes[1]["row"].asInt(), 20);
    EXPECT_EQ(writes[1]["column"].asInt(), 5);
    EXPECT_EQ(writes[1]["text"].asString(), "far");
}

// Only the rows a command reads: a far row costs nothing, rows between read as empty, and a
// cleared area empties what the snapshot holds of it.
TEST(SnapshotSheet, SparseRowsAndClears) {
    // cellRows lists only the rows given, by number. Row 1048576 is stored without filling the
    // rows between it and row 1.
    auto sheet = Parse(R"({"worksheet": true, "rows": 1048576, "columns": 16384,
        "used": [1, 1, 1048576, 10], "cellRows": [[1, ["h", "i"]], [1048576, ["x", 2.0]]]})");
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->HasCells());
    // No "protected" member means the sheet is not protected.
    EXPECT_FALSE(sheet->IsProtected());
    EXPECT_EQ(sheet->CellText(1, 2), "i");
    EXPECT_EQ(sheet->CellText(2, 1), "");
    EXPECT_EQ(sheet->CellText(1048576, 2), "2");
    // Covers B1 down to a row past the sheet's end. Column A keeps its text, and the stored area
    // is clipped to the sheet's 1048576 rows.
    sheet->ClearArea({1, 2, 2000000, 10});
    EXPECT_EQ(sheet->CellText(1, 1), "h");
    EXPECT_EQ(sheet->CellText(1, 2), "");
    EXPECT_EQ(sheet->CellText(1048576, 2), "");
    ASSERT_EQ(sheet->Clears().size(), 1u);
    EXPECT_EQ(sheet->Clears()[0].lastRow, 1048576); // clipped to the sheet
    // Clearing is recorded apart from writes, so the helper can answer it as a single area.
    EXPECT_TRUE(sheet->Writes().empty());
}

TEST(SnapshotSheet, RefusesBrokenSnapshots) {
    // Each entry breaks one rule. There are invalid sizes, a cursor, area or used range outside
    // the sheet, reversed corners, and cells wider or taller than the sheet. Cell values may not
    // be arrays or booleans, and cellRows entries must be [row, cells] pairs with rows in range.
    const char* broken[] = {
        "",
        "[1]",
        R"({"worksheet": true, "rows": 0, "columns": 5})",
        R"({"worksheet": true, "rows": 5, "columns": 5, "cursor": [6, 1]})",
        R"({"worksheet": true, "rows": 5, "columns": 5, "selection": [[2, 2, 1, 1]]})",
        R"({"worksheet": true, "rows": 5, "columns": 5, "selection": 7})",
        R"({"worksheet": true, "rows": 5, "columns": 5, "used": [1, 1, 1, 6]})",
        R"({"worksheet": true, "rows": 5, "columns": 2, "cells": [["a", "b", "c"]]})",
        R"({"worksheet": true, "rows": 1, "columns": 2, "cells": [[], []]})",
        R"({"worksheet": true, "rows": 5, "columns": 5, "cells": [[[1]]]})",
        R"({"worksheet": true, "rows": 5, "columns": 5, "cells": [[true]]})",
        R"({"worksheet": true, "rows": 5, "columns": 5, "cellRows": [[6, ["a"]]]})",
        R"({"worksheet": true, "rows": 5, "columns": 5, "cellRows": [[0, ["a"]]]})",
        R"({"worksheet": true, "rows": 5, "columns": 1, "cellRows": [[1, ["a", "b"]]]})",
        R"({"worksheet": true, "rows": 5, "columns": 5, "cellRows": [["a"]]})",
        R"({"worksheet": true, "rows": 5, "columns": 5, "cellRows": {}})",
    };
    // Every refusal must also explain itself, so an empty error text fails the case too.
    for (const char* text : broken) {
        QString error;
        EXPECT_FALSE(SnapshotSheet::FromJson(text, error)) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
    // Another document than a spreadsheet: no worksheet, nothing else needed.
    QString error;
    // A document that is not a worksheet needs no sizes or cells to be accepted.
    auto other = SnapshotSheet::FromJson(R"({"worksheet": false})", error);
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->IsWorksheet());
}

TEST(AddinHelper, RunsOneCommandAndAnswersTheWrites) {
    ProgramFolder folder;
    // The helper finds its program folder through this variable, as the ini path checks below
    // show.
    qputenv("QVR_PROGRAM_DIR", folder.path().toUtf8());
    RecordingPrompt prompt;
    ScriptedSettings settings;
    settings.confirm = true;
    settings.result.chosenLabel = folder.labels() + "/L.zlf";
    settings.result.templateWanted = true;
    settings.result.fieldNames = QStringList{"名称", "$打印份数$"};
    QByteArray out;
    QString error;
    const QByteArray snapshot =
        R"({"worksheet": true, "rows": 9, "columns": 9, "used": [1, 1, 1, 1], "cells": [["x"]]})";
    // A return of 0 is success. out carries the clears and writes for the caller to apply to the
    // sheet.
    ASSERT_EQ(RunAddinHelper("PrintConfig", snapshot, out, error, settings), 0);
    EXPECT_EQ(settings.seenProgramDir, folder.path());
    EXPECT_TRUE(settings.seenIniPath.endsWith(".ini"));
    EXPECT_TRUE(settings.seenIniPath.startsWith(folder.path() + '/'));
    // The used block is cleared as one area, then the headings written.
    EXPECT_EQ(QString::fromUtf8(out), "{\n   \"clears\" : [\n      [ 1, 1, 1, 1 ]\n   ],\n"
                                      "   \"writes\" : [\n"
                                      "      {\n         \"column\" : 1,\n         \"row\" : 1,\n  "
                                      "       \"text\" : \"名称\"\n      },\n"
                                      "      {\n         \"column\" : 2,\n         \"row\" : 1,\n  "
                                      "       \"text\" : \"$打印份数$\"\n      }\n"
                                      "   ]\n}\n");

    // A protected sheet is left alone, with a message.
    const QByteArray locked = R"({"worksheet": true, "protected": true, "rows": 9,
        "columns": 9, "used": [1, 1, 3, 2], "cellRows": []})";
    // The protected sheet still returns 0, with empty clears and writes, and shows only the
    // protection message.
    ASSERT_EQ(RunAddinHelper("PrintConfig", locked, out, error, settings), 0);
    EXPECT_EQ(QString::fromUtf8(out), "{\n   \"clears\" : [],\n   \"writes\" : []\n}\n");
    EXPECT_EQ(prompt.messages, QStringList{kMsgSheetProtected});

    // An unknown command or a snapshot that is not JSON returns 2 and leaves out empty.
    EXPECT_EQ(RunAddinHelper("Format", snapshot, out, error, settings), 2);
    EXPECT_EQ(RunAddinHelper("PrintLine", "not json", out, error, settings), 2);
    EXPECT_TRUE(out.isEmpty());
    // Unset here so later tests do not run against this temporary folder.
    qunsetenv("QVR_PROGRAM_DIR");
}

// The program the Calc glue runs, from standard input to standard output.
TEST(AddinHelper, ProgramPrintsThroughTheDesigner) {
    // The built helper is run as a separate process, with the snapshot on standard input.
    const QString program = BuiltProgramFolder() + "/QVRStandardAddin";
    ASSERT_TRUE(QFileInfo::exists(program));
    ProgramFolder folder;
    const QString label = folder.AddLabel("L.zlf", LabelWithFields({"a"}));
    folder.SetLabel(label);
    folder.AddRecordingDesigner();
    qputenv("QVR_PROGRAM_DIR", folder.path().toUtf8());
    // Heading "a" over rows 2 and 3. PrintPage sends both rows, and the number 1.0 goes out as the
    // text "1".
    const QByteArray snapshot = R"({"worksheet": true, "rows": 9, "columns": 9,
        "used": [1, 1, 3, 1], "cursor": [2, 1], "selection": [[2, 1, 2, 1]],
        "cells": [["a"], [1.0], ["x"]]})";
    const auto run = testsupport::runProcess(program, {"PrintPage"}, snapshot);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Printing changes no cells, so the answer holds only empty lists.
    EXPECT_EQ(run.out, "{\n   \"clears\" : [],\n   \"writes\" : []\n}\n");
    QElapsedTimer timer;
    timer.start();
    // The designer runs detached, so its done marker is polled for up to 20 seconds.
    while (!QFileInfo::exists(folder.path() + "/calls/0.done") && timer.elapsed() < 20000)
        QThread::msleep(20);
    const QStringList argv =
        QString::fromUtf8(ReadFile(folder.path() + "/calls/0.argv")).split('\n');
    ASSERT_GE(argv.size(), 3);
    EXPECT_EQ(argv[0], "preview");
    EXPECT_EQ(argv[1], label);
    EXPECT_EQ(ReadFile(folder.path() + "/calls/0.data"),
              "[\n   {\n      \"a\" : \"1\"\n   },\n   {\n      \"a\" : \"x\"\n   }\n]\n");
    // The helper keeps the data file for the designer, so the test removes it itself.
    QFile::remove(argv[2]);

    // An unknown command, no command at all, or unreadable input each end the program with code 2.
    EXPECT_EQ(testsupport::runProcess(program, {"Format"}, snapshot).exitCode, 2);
    EXPECT_EQ(testsupport::runProcess(program, {}, snapshot).exitCode, 2);
    EXPECT_EQ(testsupport::runProcess(program, {"PrintLine"}, "[").exitCode, 2);
    qunsetenv("QVR_PROGRAM_DIR");
}

} // namespace
