#pragma once

// The print journeys: the designer as the program starts it (with the program's own print
// dialog), the quick-print dialog driven through its drawn controls and the data dialogs it
// opens, the label they print and a reader of the barcodes in its ZPL II stream.
#include "DesignJourneySupport.h"
#include "EntryJourneySupport.h"

#include "canvas/ui/UIControls.h"
#include "canvas/ui/UIHostWidget.h"
#include "jobs/QuickPrintDlg.h"
#include "jobs/SQLiteHelper.h"
#include "jobs/UIBasePrint.h"
#include "model/DBarcode.h"
#include "model/IniFile.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WhenModal.h"
#include "tests/common/ZxingOracle.h"
#include "tests/jobs/PrintDialogTestSupport.h"
#include "tests/print/test_zpl_reader.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace journey {

using namespace vantrix;

inline const QString kPrintJourneyLabelId = QStringLiteral("3C1A5E77-0B2D-4F18-9A61-7D2E4C8B9F01");

// The ZPL II label of the print journeys: a text bound to "名称", a Code 128 bound to "编号" sent
// as a native field and marked as the key, and a QR Code bound to "名称" sent as a graphic.
inline QByteArray PrintJourneyLabel() {
    DPaper paper;
    paper.labelWidth = 8000;
    paper.labelHeight = 5000;
    paper.backgroundColor = 0xFFFFFF;
    paper.labelId = kPrintJourneyLabelId;
    paper.printerLanguage = QStringLiteral("ZPLII");
    ElementMap elements;
    auto add = [&elements](std::unique_ptr<DElement> e) { elements[e->GetId()] = std::move(e); };
    auto text = std::make_unique<DLabelSingleline>(&paper);
    text->SetText(QStringLiteral("品名"));
    text->SetRect(Rect{300, 200, 4000, 700});
    text->dataFieldName = QStringLiteral("名称");
    add(std::move(text));
    auto code = std::make_unique<DBarcode>(&paper);
    code->SetProperties(QStringLiteral("NO-0000"), QStringLiteral("Code 128"), 2, 1000, 1, 2.0f,
                        false, false, false, false, false, nullptr);
    code->x = 300;
    code->y = 1100;
    code->dataFieldName = QStringLiteral("编号");
    code->keyword = true;
    add(std::move(code));
    auto qr = std::make_unique<DBarcode2D>(&paper);
    qr->SetProperties(QStringLiteral("品名"), QStringLiteral("QR Code"), 5, 5, 0, -1, 1, true);
    qr->x = 5000;
    qr->y = 1000;
    qr->printAsGraphic = true;
    qr->dataFieldName = QStringLiteral("名称");
    add(std::move(qr));
    return zlfsamples::Encode(paper, elements);
}

using designjourney::Child;
using designjourney::Click;
using designjourney::TypeInto;

// The designer as the program starts it, with the program's own print dialog.
struct Designer : designjourney::Designer {
    shelltest::ProgramPrintDialog printDialog;
};

// A key of the program's settings file.
inline void SetProgramSetting(const QString& section, const QString& key, const QString& value) {
    CIniFile(GetAppIniPath()).WriteString(section, key, value);
}
// The port the print dialog prints to, without a pause between items.
inline void SetPort(const QString& name, const QString& type) {
    SetProgramSetting("DEFAULT", "PrintPort", name);
    SetProgramSetting("DEFAULT", "PrintPortType", type);
    SetProgramSetting("DEFAULT", "PrintInterval", "0");
}
// The print journeys' label saved in the user label folder and opened through "打开".
inline bool OpenPrintJourneyLabel(Designer& designer) {
    const QString path = designer.folder.path("Files/UserLabels/货架标签.zlf");
    shelltest::WriteBytes(path, PrintJourneyLabel());
    CQVRClientView* view = designer.Open(path);
    return view && view->GetDocument()->Canvas().filePath == path;
}

// The messages of the print list's items that failed, "item: message".
inline QStringList FailedItems(const CQVRPreviewStandard& dialog) {
    QStringList out;
    const UIBasePrint& list = *dialog.list;
    for (size_t p = 0; p < list.pages.size(); ++p)
        for (const auto& [copy, state] : list.pages[p].itemStates)
            if (state.state == PrintItemState::kFailed)
                out << QStringLiteral("%1: %2").arg(p * list.copies + copy).arg(state.message);
    return out;
}

// Clicks the increment arrow of a drawn up-down.
inline void ClickIncrement(CQVRPreviewStandard& dialog, UINumericUpDown* upDown) {
    const Rect r = upDown->HostRect();
    const Rect box = upDown->incrementBox;
    QTest::mouseClick(
        dialog.Host(), Qt::LeftButton, {},
        QPoint(r.left + (box.left + box.right) / 2, r.top + (box.top + box.bottom) / 2));
}

// Types `text` into the in-place editor of cell (row, column), opened by a click on the
// cell, and ends the edit with Enter.
inline void TypeIntoCell(QTableWidget* table, int row, int column, const QString& text) {
    QTableWidgetItem* item = table->item(row, column);
    ASSERT_NE(item, nullptr) << row << "," << column;
    const QRect cell = table->visualItemRect(item);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : table->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr) << "no editor opened on " << row << "," << column;
    editor->selectAll();
    TypeInto(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits and closes from a queued call
}

// Rows typed into the manual-entry page of "打印数据设置" (13448), one "添加" per row, then
// "确定". Each row gives the values in the order of the edit list's field names.
inline void TypeManualRows(QWidget* dialog, const std::vector<std::vector<QString>>& rows) {
    auto* edits = Child<QTableWidget>(*dialog, "14026");
    ASSERT_NE(edits, nullptr);
    for (const auto& row : rows) {
        ASSERT_EQ(static_cast<size_t>(edits->rowCount()), row.size());
        for (size_t i = 0; i < row.size(); ++i)
            TypeIntoCell(edits, static_cast<int>(i), 1, row[i]);
        Click(*dialog, "14027");
    }
    Click(*dialog, "1");
}

// What one ZPL II label of a stream carries: the data of its native Code 128 fields and the
// texts of the QR Codes among its graphics.
struct ZplLabel {
    bool whole = false; // "^XA" ... "^XZ"
    QStringList code128;
    QStringList qrCodes;
};

// Splits a stream of labels (each begins with the byte-order mark and DLE the encoder writes)
// and reads their barcodes.
inline std::vector<ZplLabel> ReadZplLabels(const QByteArray& stream) {
    std::vector<ZplLabel> labels;
    const QByteArray start("\xEF\xBB\xBF\x10");
    qsizetype at = stream.indexOf(start);
    while (at >= 0) {
        const qsizetype next = stream.indexOf(start, at + start.size());
        const QByteArray page = stream.mid(at, next < 0 ? -1 : next - at);
        ZplLabel label;
        label.whole = page.contains("\r\n^XA\r\n") && page.endsWith("^XZ\r\n");
        const std::string text = page.toStdString();
        for (size_t pos = text.find("^BC"); pos != std::string::npos;
             pos = text.find("^BC", pos + 3)) {
            // Read as the printer reads it, by the ZPL II invocation table.
            const zpltest::Code128Reading read =
                zpltest::ReadCode128Field(std::string_view(text).substr(pos));
            label.code128 << QString::fromStdString(read.ok ? read.text
                                                            : "unreadable: " + read.error);
        }
        for (const zpltest::Graphic& g : zpltest::ReadGraphics(text)) {
            if (!g.ok)
                continue;
            const testsupport::Decoded d = testsupport::DecodeImage(g.ToImage(), "QRCode");
            if (d.ok)
                label.qrCodes << QString::fromStdString(d.text);
        }
        labels.push_back(label);
        at = next;
    }
    return labels;
}

// What the quick-print dialog showed on one print command.
struct PrintRun {
    QString port;
    QStringList fieldNames; // of the manual-entry dialog
    QString total;          // after the rows loaded
    QString copiesTotal;    // after the copies arrow
    QString status;         // after the print
    QStringList failed;
    bool uniqueShown = false, uniqueChecked = false;
};

// "打印" and then "取消" in the quick-print dialog, with what it showed.
inline void PrintAndClose(CQVRPreviewStandard& dialog, PrintRun& run) {
    printtest::ClickControl(dialog, CQVRPreviewStandard::kPrint);
    run.status = dialog.StatusText();
    run.failed = FailedItems(dialog);
    printtest::ClickControl(dialog, CQVRPreviewStandard::kCancel);
}

// The print command on the active label: "设置数据源" with the rows typed in, the copies
// arrow clicked `moreCopies` times, then "打印" and "取消".
inline void PrintManualRows(Designer& designer, const std::vector<std::vector<QString>>& rows,
                            int moreCopies, PrintRun& run) {
    testsupport::WhenModal("503", [&rows, moreCopies, &run](QWidget* w) {
        auto& dialog = *static_cast<CQVRPreviewStandard*>(w);
        run.port = dialog.PortText();
        testsupport::WhenModal("13448", [&rows, &run](QWidget* data) {
            auto* edits = Child<QTableWidget>(*data, "14026");
            for (int r = 0; r < edits->rowCount(); ++r)
                run.fieldNames << edits->item(r, 0)->text();
            TypeManualRows(data, rows);
        });
        printtest::ClickControl(dialog, CQVRPreviewStandard::kSetDataSource);
        run.total = dialog.TotalText();
        for (int i = 0; i < moreCopies; ++i)
            ClickIncrement(dialog, dialog.copies);
        run.copiesTotal = dialog.TotalText();
        PrintAndClose(dialog, run);
    });
    designer.Command(32802);
    EXPECT_EQ(designer.prompt.messages, QStringList()) << "no message box on the way";
}

// "key" of every row of a label's print log, in insert order, through the sqlite3 shell.
inline QStringList PrintLogKeys(const QString& labelId) {
    QString db;
    if (!MakeLogDatabasePath(labelId, db) || !QFile::exists(db))
        return {};
    const auto r =
        testsupport::runProcess("sqlite3", {db, "SELECT FKey FROM b_LogDetail ORDER BY FID;"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
}

} // namespace journey
