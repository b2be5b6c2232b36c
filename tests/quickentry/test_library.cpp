// The real libQVRDataPrint.so, loaded with QLibrary as the designer loads it and driven by
// object names while its form runs modally.
#include "quickentry/QVRDataPrint.h"
#include "tests/common/WhenModal.h"
#include "tests/quickentry/FormDriver.h"
#include "tests/quickentry/QuickEntryTestSupport.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibrary>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

using testsupport::WhenModal;

// Looks a push button up by its object name; a missing one is recorded as a non-fatal test failure
// carrying the name, and null is returned.
QPushButton* Button(QWidget* form, const char* name) {
    auto* b = form->findChild<QPushButton*>(QLatin1String(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

// The form's table is found by its object name "cxSpreadBook"; the result is null when the form
// has no such child.
QTableView* SheetOf(QWidget* form) {
    return form->findChild<QTableView*>(QStringLiteral("cxSpreadBook"));
}

// Each test gets the library loaded and its entry point resolved, plus a shown 400x300 widget that
// hosts hand to the form as its parent.
class QuickEntryLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        // Both checks go by the configured path: its file name must be the library's own name and
        // its folder must be "shell", so the copy under test is the one in that folder.
        ASSERT_EQ(QFileInfo(library.fileName()).fileName(), QStringLiteral(QVR_DATAPRINT_LIBRARY));
        ASSERT_EQ(QFileInfo(library.fileName()).dir().dirName(), QStringLiteral("shell"));
        ASSERT_TRUE(library.load()) << library.errorString().toStdString();
        // resolve gives an untyped function pointer, or null when the symbol is not exported,
        // which the next assertion catches.
        entry = reinterpret_cast<QvrSetDllFormPRec>(library.resolve(QVR_DATAPRINT_ENTRY));
        ASSERT_NE(entry, nullptr);
        // The view is shown so that it is a real window when the form is parented to it and when
        // the print dialog opens over it.
        view.resize(400, 300);
        view.show();
    }

    // The label path and label name are fixed; only the host and the field list vary. The entry
    // call blocks while the form runs, so a WhenModal handler must be registered beforehand.
    int Run(const QvrQuickEntryHost* host, const char* fieldList) {
        return entry(host, "/labels/标签.zlf", "标签", fieldList);
    }

    QLibrary library{QStringLiteral(QVR_DATAPRINT_PATH)};
    QvrSetDllFormPRec entry = nullptr;
    QWidget view;
};

// What the designer's view does with the rows: it runs its print dialog inside the call.
struct PrintingHost : qetest::RowRecorder {
    // Events from the callback and from the form's click handler go into this one list, so the
    // test can check the order in which they happened.
    QStringList log;
    QWidget* view = nullptr;
    // Matches the host callback. The context is the PrintingHost named in the host record. The
    // form being the active modal widget during the call shows that rows arrive while the form's
    // own loop still waits. RowRecorder then stores the bytes and data word. A nested modal dialog
    // is run and accepted before this returns.
    static int Deliver(void* context, unsigned dataWord, const char* utf8, size_t byteCount) {
        auto* self = static_cast<PrintingHost*>(context);
        self->log << QStringLiteral("rows");
        QWidget* waiting = QApplication::activeModalWidget();
        if (waiting && waiting->objectName() == QStringLiteral("FrmLabelTool"))
            self->log << QStringLiteral("form waits");
        RowRecorder::Deliver(context, dataWord, utf8, byteCount);
        QDialog printDialog(self->view);
        // The handler is registered before exec, because exec blocks until the dialog closes.
        WhenModal(QStringLiteral("QDialog"), [self](QWidget* dialog) {
            self->log << QStringLiteral("print dialog open");
            static_cast<QDialog*>(dialog)->accept();
        });
        printDialog.exec();
        self->log << QStringLiteral("print dialog closed");
        return 1;
    }
};

// Heading row 1 comes from the field list and rows 2 to 5 are filled. Then one print per button is
// made: row 3 alone, rows 2 and 5 selected with Ctrl, and all rows, which stop at the empty row 4.
TEST_F(QuickEntryLibrary, RowsReachTheHostWhileTheFormWaits) {
    PrintingHost host;
    host.view = &view;
    // In order, the record holds the parent view, the context pointer passed back to Deliver, and
    // the callback.
    const QvrQuickEntryHost record{&view, &host, &PrintingHost::Deliver};
    // The form runs modally inside Run, so this handler drives it and must close it, or Run never
    // returns.
    WhenModal(QStringLiteral("FrmLabelTool"), [&](QWidget* form) {
        EXPECT_EQ(form->parentWidget(), &view);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("快速打印工具"));
        QTableView* sheet = SheetOf(form);
        ASSERT_NE(sheet, nullptr);
        // Cells are addressed in the Part's numbering, so (1, 1) is the first heading taken from
        // the field list.
        EXPECT_EQ(qetest::Cell(sheet, 1, 1), QStringLiteral("品名"));
        EXPECT_EQ(qetest::Cell(sheet, 1, 4), QStringLiteral("$打印份数$"));
        qetest::Fill(sheet, 2,
                     {{"苹果", "a,b", "\"引号\"", "2"},
                      {"梨", "", "[x]", "1"},
                      {"", "", "", ""},
                      {"桃", "", "", "1"}});
        qetest::Click(sheet, 3);
        Button(form, "btnPrintOne")->click();
        // The click only returns after Deliver's dialog has closed, which is what puts "click
        // returned" fifth in the log.
        host.log << QStringLiteral("click returned");
        qetest::Click(sheet, 2);
        qetest::Click(sheet, 5, 1, Qt::ControlModifier);
        // Button2 sends the top row of each selected area in order: row 2 (苹果), then row 5 (桃), as
        // payloads[1] shows.
        Button(form, "Button2")->click();
        Button(form, "btnPrintAll")->click();
        Button(form, "btnClose")->click();
    });
    // The field list is JSON, so a name with a comma or with quotes stays one heading.
    EXPECT_EQ(Run(&record, R"(["品名","a,b","\"引号\"","$打印份数$"])"), 0);

    EXPECT_EQ(host.log.mid(0, 5), (QStringList{"rows", "form waits", "print dialog open",
                                               "print dialog closed", "click returned"}));
    ASSERT_EQ(host.payloads.size(), 3u);
    // Each of the three deliveries carried the data word 1.
    EXPECT_EQ(host.dataWords, (std::vector<unsigned>{1, 1, 1}));
    // Python reads exactly byteCount bytes as strict UTF-8 JSON with no NUL in them.
    EXPECT_EQ(qetest::PythonCanonicalJson(host.payloads[0]),
              R"([{"\"引号\"":"[x]","$打印份数$":"1","a,b":"","品名":"梨"}])");
    EXPECT_EQ(qetest::PythonCanonicalJson(host.payloads[1]),
              R"([{"\"引号\"":"\"引号\"","$打印份数$":"2","a,b":"a,b","品名":"苹果"},)"
              R"({"\"引号\"":"","$打印份数$":"1","a,b":"","品名":"桃"}])");
    EXPECT_EQ(qetest::PythonCanonicalJson(host.payloads[2]),
              R"([{"\"引号\"":"\"引号\"","$打印份数$":"2","a,b":"a,b","品名":"苹果"},)"
              R"({"\"引号\"":"[x]","$打印份数$":"1","a,b":"","品名":"梨"}])");
    EXPECT_NE(host.payloads[0].find("梨"), std::string::npos) << "raw UTF-8";

    // The form is gone once the export returns.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), QStringLiteral("FrmLabelTool"));
}

// With no host, no parent and no label names the form still opens, and every print button is
// pressed with nothing to send to.
TEST_F(QuickEntryLibrary, NullHostAndMessages) {
    QString shown;
    WhenModal(QStringLiteral("FrmLabelTool"), [&](QWidget* form) {
        EXPECT_EQ(form->parentWidget(), nullptr);
        QTableView* sheet = SheetOf(form);
        qetest::Fill(sheet, 2, {{"1"}});
        // The heading-row message is a real message box of the form.
        qetest::Click(sheet, 1);
        // Registered inside the form's handler, before the click that opens the box, because the
        // box blocks the click.
        WhenModal(QStringLiteral("QMessageBox"), [&](QWidget* box) {
            shown = static_cast<QMessageBox*>(box)->text();
            static_cast<QMessageBox*>(box)->accept();
        });
        Button(form, "btnPrintOne")->click();
        qetest::Click(sheet, 2);
        for (const char* name : {"btnPrintOne", "btnPrintAll", "Button2", "Button3"})
            Button(form, name)->click();
        form->close();
    });
    EXPECT_EQ(entry(nullptr, nullptr, nullptr, "[\"a\"]"), 0);
    EXPECT_EQ(shown, QStringLiteral("请选择非标题的行记录打印！"));

    // A host without a callback: the form runs, nothing is sent.
    qetest::RowRecorder recorder;
    // The third field, the callback, is null while the context is set.
    const QvrQuickEntryHost silent{&view, &recorder, nullptr};
    WhenModal(QStringLiteral("FrmLabelTool"), [&](QWidget* form) {
        qetest::Fill(SheetOf(form), 2, {{"1"}});
        Button(form, "btnPrintAll")->click();
        Button(form, "btnClose")->click();
    });
    EXPECT_EQ(Run(&silent, "[\"a\"]"), 0);
    EXPECT_TRUE(recorder.payloads.empty());
}

// The save dialog asks before an existing file is replaced.
TEST_F(QuickEntryLibrary, ExportAsksBeforeReplacing) {
    // A file already at the export path makes the save dialog ask before replacing it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.xlsx"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();
    QStringList questions;
    // Selects the existing file in the save dialog and accepts it. That raises the replace
    // question, which gets `answer`. After No the dialog stays open, so it is rejected and the
    // export is cancelled.
    const auto exportAnswering = [&](QWidget* form, QMessageBox::StandardButton answer) {
        WhenModal(QStringLiteral("QFileDialog"), [&, answer](QWidget* w) {
            auto* dialog = static_cast<QFileDialog*>(w);
            dialog->selectFile(path);
            WhenModal(QStringLiteral("QMessageBox"), [&, answer](QWidget* box) {
                questions << static_cast<QMessageBox*>(box)->text();
                static_cast<QMessageBox*>(box)->button(answer)->click();
            });
            static_cast<QDialog*>(dialog)->accept(); // the file dialog's own accept
            if (dialog->isVisible())
                dialog->reject();
        });
        Button(form, "btnOutPut")->click();
    };
    WhenModal(QStringLiteral("FrmLabelTool"), [&](QWidget* form) {
        exportAnswering(form, QMessageBox::No);
        QFile kept(path);
        EXPECT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("old contents"));
        // After Yes the export goes ahead and overwrites the old file.
        exportAnswering(form, QMessageBox::Yes);
        Button(form, "btnClose")->click();
    });
    EXPECT_EQ(Run(nullptr, "[\"品名\",\"数量\"]"), 0);
    // One question for each export, with both going to the same existing file.
    EXPECT_EQ(questions.size(), 2);
    // openpyxl reads the first row of the active sheet; it must hold the field list's names under
    // the title Sheet1.
    const auto r = sheetfixtures::RunPython(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
sys.stdout.write(ws.title + '|' + '|'.join(str(c.value) for c in ws[1]))
)",
                                            {path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out), QStringLiteral("Sheet1|品名|数量"));
}

// Off the UI thread the form cannot be shown: the result is 1 and nothing opens.
TEST_F(QuickEntryLibrary, RefusesOtherThreads) {
    int result = -1;
    // Run is called from a new thread and the result is read only after join.
    std::thread([&] { result = Run(nullptr, "[]"); }).join();
    EXPECT_EQ(result, 1);
}

} // namespace
