// The frame's wiring to the program's dialogs: the save-label dialog, the cloud commands,
// proof print, the print log, the view's context menu and the recent files.
#include "FrameTestSupport.h"

#include "CloudTestServer.h"
#include "tests/common/TestSupport.h"

#include "data/NameEntry.h"
#include "jobs/QuickPrintDlg.h"
#include "jobs/SQLiteHelper.h"
#include "jobs/SettingsFile.h"
#include "model/DataFolders.h"
#include "model/IniFile.h"
#include "shell/InstallationId.h"
#include "shell/LibraryDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <ctime>
#include <gtest/gtest.h>
#include <json/reader.h>

using namespace vantrix;
using namespace frametest;

namespace {

// EXPECT_NE records a missing button as a failure without ending the test, and the null pointer is
// still handed back to the caller.
QPushButton* ButtonOf(QWidget* dialog, const char* id) {
    auto* button = dialog->findChild<QPushButton*>(QLatin1String(id));
    EXPECT_NE(button, nullptr) << id;
    return button;
}

// The program's save-label dialog, installed as the program does.
struct RealSaveDialog {
    // The runner is registered by the constructor body, after this member exists. The destructor
    // body unregisters it before the member is destroyed, so no registration outlives the runner.
    LabelEditorRunner runner;
    RealSaveDialog() { SetSaveLabelDialog(&runner); }
    // Clearing the remembered category as well as the dialog keeps one test's chosen folder from
    // being offered to the next save.
    ~RealSaveDialog() {
        SetSaveLabelDialog(nullptr);
        RememberedSaveCategory() = {};
    }
};

// The installation identifier in a temporary config folder.
struct TempConfig {
    QTemporaryDir dir;
    // This is read before the constructor body repoints the variable. An unset variable reads as
    // empty, and it is then restored as set-but-empty.
    QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // Members are built in declaration order, so the temporary folder exists before its path goes
    // into the environment. It is removed only after the old value is put back.
    TempConfig() { qputenv("XDG_CONFIG_HOME", dir.path().toUtf8()); }
    ~TempConfig() { qputenv("XDG_CONFIG_HOME", saved); }
};

// Answers every save picker with one path.
struct SavePicker : FilePicker {
    // The picker is installed for this object's lifetime. Only SaveFile gives an answer; the open
    // and folder pickers return an empty string.
    SavePicker() { SetPicker(this); }
    ~SavePicker() override { SetPicker(nullptr); }
    QString OpenFile(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString SaveFile(QWidget*, const QString&, const QString&, const QString& proposed,
                     const QString&) override {
        // Each proposed name is kept so a test can check what the program suggested. The same
        // answer is returned whatever the title or filter.
        proposals << proposed;
        return answer;
    }
    QString ChooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
    QString answer;
    QStringList proposals;
};

// This runs the SQL through the sqlite3 command-line program. A non-zero exit fails with its error
// output, but ASSERT_EQ in a void helper only returns from the helper, so the test goes on.
void Sqlite(const QString& db, const QString& sql) {
    const auto r = testsupport::runProcess(QStringLiteral("sqlite3"), {db, sql});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
}

} // namespace

TEST(FrameWiring, NewLabelIsSavedThroughTheSaveLabelDialog) {
    FrameFixture f;
    RealSaveDialog dialog;
    const QString users = f.folder.path("Files/UserLabels");
    ASSERT_TRUE(QDir(users).mkpath("食品"));
    // The name 饮料 starts out free, so the write below is what makes it taken.
    ASSERT_TRUE(shelltest::ReadBytes(users + "/食品/饮料.zlf").isEmpty());
    shelltest::WriteBytes(users + "/食品/饮料.zlf", "taken");
    // The category the user label pane's "新建标签" remembered.
    RememberedSaveCategory() = {users + "/食品", QStringLiteral("我的标签>食品")};
    ASSERT_NE(f.frame.NewDocument(), nullptr);

    QStringList seen;
    // The handler records the category field, the proposed name, and whether the dialog is still
    // visible after OK with the taken name. It then saves under the free name 果汁, so seen ends
    // with "open".
    WhenModal("474", [&](QWidget* modal) {
        seen << modal->findChild<QLineEdit*>("1001")->text();
        auto* name = modal->findChild<CFileNameEdit*>("1003");
        seen << name->text();
        // A name that is taken keeps the dialog open; another one saves.
        name->setText(QStringLiteral("饮料"));
        ButtonOf(modal, "1")->click();
        seen << (modal->isVisible() ? "open" : "closed");
        name->setText(QStringLiteral("果汁"));
        ButtonOf(modal, "1")->click();
    });
    f.frame.RunCommand(32800);

    EXPECT_EQ(seen, (QStringList{"我的标签>食品", "新建标签", "open"}));
    // The refused name gives exactly one message, recorded by the fixture's prompt.
    EXPECT_EQ(f.prompt.messages, QStringList{"名称重复！"});
    const QString saved = users + "/食品/果汁.zlf";
    CQVRStandardDoc* doc = f.frame.ActiveView()->GetDocument();
    EXPECT_EQ(doc->Canvas().filePath, saved);
    EXPECT_EQ(doc->Name(), "果汁");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(f.prompt.statuses.value(0), "[09:05:07] 保存成功！");
    // The taken file keeps its bytes, so the refused name wrote nothing over it.
    EXPECT_EQ(shelltest::ReadBytes(users + "/食品/饮料.zlf"), "taken");
    const QByteArray bytes = shelltest::ReadBytes(saved);
    DPaper paper;
    ElementMap elements;
    std::vector<std::shared_ptr<const QImage>> images;
    std::vector<std::shared_ptr<const PathPointList>> paths;
    // The saved bytes must decode as a label, and the paper is 6000 wide, the width of a new
    // label.
    EXPECT_EQ(DecodeZLFLabel(bytes.constData(), static_cast<size_t>(bytes.size()), &paper, elements,
                             images, paths, true),
              ZLFStatus::Ok);
    EXPECT_EQ(paper.labelWidth, 6000);

    // Cancel saves nothing and leaves the label as it was.
    ASSERT_NE(f.frame.NewDocument(), nullptr);
    // Button 2 cancels. The new document keeps no path, and the folder still holds only 饮料 and 果汁.
    WhenModal("474", [](QWidget* modal) { ButtonOf(modal, "2")->click(); });
    f.frame.RunCommand(32800);
    EXPECT_TRUE(f.frame.ActiveView()->GetDocument()->Canvas().filePath.isEmpty());
    EXPECT_EQ(QDir(users + "/食品").entryList(QDir::Files).size(), 2);
}

TEST(FrameWiring, CloudCommandsNeedTheServiceAndOpenAFetchedLabelWithoutPath) {
    // Declared first, this config is destroyed last, so the installation id read during the test
    // stays in the temporary folder throughout.
    TempConfig config;
    FrameFixture f;
    shelltest::ScriptedSaveLabel saveDialog;
    CloudTestServer server;
    ASSERT_TRUE(server.Start());
    QAction* upload = f.frame.Action(32954);
    QAction* list = f.frame.Action(32956);

    // No service address: both off, with or without a label.
    f.frame.UpdateCommandStates();
    // Without a cloud host in the program's ini file, the list command is off with no label, and
    // upload stays off even with one.
    EXPECT_FALSE(list->isEnabled());
    ASSERT_NE(f.frame.NewDocument(), nullptr);
    EXPECT_FALSE(upload->isEnabled());
    f.frame.CloseActiveDocument();
    // The local server's host, port and CA file in the ini file turn the list command on at the
    // next state update. Upload still waits for an open label.
    shelltest::WriteBytes(GetAppIniPath(), QStringLiteral("[DEFAULT]\nCloudHost=127.0.0.1\n"
                                                          "CloudPort=%1\nCloudCaFile=%2\n")
                                               .arg(server.port())
                                               .arg(server.caFile())
                                               .toUtf8());
    f.frame.UpdateCommandStates();
    EXPECT_TRUE(list->isEnabled());
    EXPECT_FALSE(upload->isEnabled()); // no label

    // The storage list offers one label, F7. The file request answers with the sample label, whose
    // first table row the handler selects and opens with 3091.
    server.Answer("/GetStorageInfo.ashx", 200,
                  R"({"ret":0,"msg":"","data":{"Labels":[{"FID":"F7","FName":"云标签"}]}})");
    server.Answer("/GetLabelFile.ashx", 200, shelltest::SampleLabelBytes());
    WhenModal("3075", [](QWidget* modal) {
        modal->findChild<QTableWidget*>("3088")->setCurrentCell(0, 0);
        ButtonOf(modal, "3091")->click();
    });
    f.frame.RunCommand(32956);

    ASSERT_NE(f.frame.ActiveView(), nullptr) << f.prompt.messages.join('|').toStdString();
    CQVRStandardDoc* doc = f.frame.ActiveView()->GetDocument();
    EXPECT_EQ(doc->Name(), "云标签");
    // A fetched label opens unmodified, with its cloud name but no file path.
    EXPECT_TRUE(doc->Canvas().filePath.isEmpty());
    EXPECT_EQ(doc->Canvas().elements.size(), 3u);
    EXPECT_FALSE(doc->IsModified());
    const QJsonArray requests = server.Requests();
    // Two requests are expected: the list and the fetch. The fetch form carries the chosen id and
    // this installation's machine id, each as a one-element array.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.at(1)["form"].toObject()["LabelId"].toArray(), QJsonArray{"F7"});
    EXPECT_EQ(requests.at(1)["form"].toObject()["MachineId"].toArray(), QJsonArray{GetMachineId()});

    // Without a path of its own the label must be saved before it can be uploaded.
    EXPECT_TRUE(upload->isEnabled());
    // Upload is enabled, but for a pathless label it only shows a message and sends nothing. The
    // scripted save then gives the label a path, and the dialog is offered the preset 新建标签.
    f.frame.RunCommand(32954);
    EXPECT_EQ(f.prompt.messages, QStringList{"请选保存标签！"});
    EXPECT_EQ(server.Requests().size(), 2);
    saveDialog.folder = f.folder.path("Files/UserLabels");
    f.frame.RunCommand(32800);
    EXPECT_EQ(saveDialog.presets, QStringList{"新建标签"});
    ASSERT_FALSE(doc->Canvas().filePath.isEmpty());
    // Only after the save does a third request go out, to /SaveLabel.ashx.
    server.Answer("/SaveLabel.ashx", 200, R"({"ret":0,"msg":""})");
    f.frame.RunCommand(32954);
    ASSERT_EQ(server.Requests().size(), 3);
    EXPECT_EQ(server.Requests().at(2)["path"].toString(), "/SaveLabel.ashx");
    EXPECT_EQ(f.prompt.statuses.last(), "[09:05:07] 标签上传到云端成功！");
}

TEST(FrameWiring, ProofPrintDrawsTheDesignedLabelIntoAPicture) {
    FrameFixture f;
    SavePicker picker;
    f.frame.UpdateCommandStates();
    // With no document open, proof print is off; a new document turns it on.
    EXPECT_FALSE(f.frame.Action(32803)->isEnabled());
    ASSERT_NE(f.frame.NewDocument(), nullptr);
    EXPECT_TRUE(f.frame.Action(32803)->isEnabled());
    UIBaseCanvas& canvas = f.Canvas();
    // The paper is white, with a black box over x 0–3000 of the 6000-wide label, so its left half
    // is black and its right half is white.
    canvas.paper.backgroundColor = 0xFFFFFF;
    Add(canvas, Box(canvas, 0, 0, 3000, 4000)).fillColor = 0; // left half black
    canvas.PushUndo(3);

    picker.answer = f.folder.path("proof.png");
    // The handler picks radio 13267 and checks 13231 before OK. The picker then answers with the
    // path of proof.png.
    WhenModal("13335", [](QWidget* modal) {
        modal->findChild<QRadioButton*>("13267")->setChecked(true);
        modal->findChild<QCheckBox*>("13231")->setChecked(true);
        ButtonOf(modal, "1")->click();
    });
    f.frame.RunCommand(32803);
    EXPECT_TRUE(f.prompt.messages.isEmpty()) << f.prompt.messages.join('|').toStdString();
    EXPECT_EQ(f.prompt.statuses.count("[09:05:07] 打印成功！"), 1);
    // The picker is offered the document's name with a .png suffix.
    EXPECT_EQ(picker.proposals, QStringList{"新建标签.png"});
    const QImage proof(picker.answer);
    // The size is the label in units of 2540 per inch at the paper's effective dpi. At 300 dpi,
    // 6000 × 300 / 2540 ≈ 709 by 4000 × 300 / 2540 ≈ 472 pixels.
    const int dpi = canvas.paper.EffectiveDpi();
    ASSERT_EQ(proof.size(), QSize(MulDiv(6000, dpi, 2540), MulDiv(4000, dpi, 2540)));
    // Samples at a quarter and three quarters of the width, at half height, fall inside the black
    // box and on the white paper.
    EXPECT_EQ(QColor(proof.pixel(proof.width() / 4, proof.height() / 2)), QColor(Qt::black));
    EXPECT_EQ(QColor(proof.pixel(proof.width() * 3 / 4, proof.height() / 2)), QColor(Qt::white));
    // The choice is kept; closing the dialog reports nothing.
    EXPECT_EQ(SettingsFile().PrintType(), 2);
    WhenModal("13335", [](QWidget* modal) {
        EXPECT_TRUE(modal->findChild<QRadioButton*>("13267")->isChecked());
        ButtonOf(modal, "2")->click();
    });
    f.frame.RunCommand(32803);
    EXPECT_EQ(f.prompt.statuses.count("[09:05:07] 打印成功！"), 1);
}

TEST(FrameWiring, PrintLogReprintsThroughTheQuickPrintDialog) {
    // The log database is built with the sqlite3 program, so the test needs it on the path.
    ASSERT_TRUE(testsupport::haveProgram(QStringLiteral("sqlite3")));
    FrameFixture f;
    shelltest::RecordingPrintDialog printDialog;
    const QByteArray label = shelltest::SampleLabelBytes();
    shelltest::WriteBytes(GetUserLabelsDir() + "/A.zlf", label);
    ASSERT_TRUE(QDir().mkpath(GetLogsDir()));
    const QString db = GetLogsDir() + "/11111111-2222-3333-4444-555555555555.db";
    Sqlite(db, kPrintLogCreateTable + ";");
    // One log row is keyed k1 and timed now, both as epoch seconds and as the datetime text
    // derived from the same value. Its data is a JSON object with 名称 = 一.
    Sqlite(db, QStringLiteral("INSERT INTO b_LogDetail (FTime, FTimeStr, FKey, FData) VALUES "
                              "(%1, datetime(%1, 'unixepoch'), 'k1', '{\"名称\" : \"一\"}');")
                   .arg(static_cast<qint64>(std::time(nullptr))));

    // The log is a command of the frame, with or without a label open.
    f.frame.UpdateCommandStates();
    // The log command is on with no document open.
    ASSERT_TRUE(f.frame.Action(32929)->isEnabled());
    int rows = -1;
    // The handler picks label A in the tree, queries with 14116, selects the first listed row and
    // reprints it with 14117, then rejects the dialog. rows stays -1 if the handler never ran.
    WhenModal("14122", [&rows](QWidget* modal) {
        auto* tree = modal->findChild<QTreeWidget*>("14121");
        const auto items = tree->findItems("A", Qt::MatchExactly | Qt::MatchRecursive);
        if (!items.isEmpty())
            tree->setCurrentItem(items.first());
        ButtonOf(modal, "14116")->click();
        auto* list = modal->findChild<QTreeWidget*>("14113");
        rows = list->topLevelItemCount();
        if (rows > 0)
            list->topLevelItem(0)->setSelected(true);
        ButtonOf(modal, "14117")->click();
        static_cast<QDialog*>(modal)->reject();
    });
    f.frame.Action(32929)->trigger();

    EXPECT_TRUE(f.prompt.messages.isEmpty()) << f.prompt.messages.join('|').toStdString();
    EXPECT_EQ(rows, 1);
    // The reprint reaches the recording print dialog as one job of kind 1. It carries A's bytes,
    // and the logged data arrives wrapped in a one-element JSON array.
    ASSERT_EQ(printDialog.jobs.size(), 1u);
    EXPECT_EQ(printDialog.jobs[0].kind, 1);
    EXPECT_EQ(printDialog.jobs[0].labelBytes, label);
    Json::Value data;
    ASSERT_TRUE(Json::Reader().parse(printDialog.jobs[0].printData, data));
    ASSERT_TRUE(data.isArray());
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0]["名称"].asString(), "一");
}

TEST(FrameWiring, QuickPrintPortButtonRunsThePrintSettings) {
    shelltest::ProgramFolder folder;
    shelltest::RecordingPrompt prompt;
    PrintJobRecord job;
    job.kind = 1;
    job.labelBytes = shelltest::SampleLabelBytes();
    // The dialog is built and initialised directly, without the frame. Its port button is found by
    // the class's own control id.
    CQVRPreviewStandard dialog(&job);
    dialog.OnInitDialog();
    UIControl* portButton = dialog.FindControl(CQVRPreviewStandard::kChangePort);
    ASSERT_NE(portButton, nullptr);

    // Cancel keeps the port; OK with a printer chosen shows and stores it.
    WhenModal("13374", [](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    // Rejecting the settings dialog leaves the port text unchanged.
    const QString before = dialog.PortText();
    dialog.OnClick(portButton);
    EXPECT_EQ(dialog.PortText(), before);
    // A row added to tree 13012, made current and selected before accept, becomes the port text.
    // It is also stored as PrintPort in the settings file.
    WhenModal("13374", [](QWidget* modal) {
        auto* printers = modal->findChild<QTreeWidget*>("13012");
        auto* row = new QTreeWidgetItem(printers, {"Proof-Printer", "LOCAL", "禁用"});
        printers->clearSelection();
        printers->setCurrentItem(row);
        row->setSelected(true);
        static_cast<QDialog*>(modal)->accept();
    });
    dialog.OnClick(portButton);
    EXPECT_EQ(dialog.PortText(), "Proof-Printer");
    EXPECT_EQ(SettingsFile().PrintPort(), "Proof-Printer");
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join('|').toStdString();
}

TEST(FrameWiring, RightButtonUpInTheViewShowsTheEditMenu) {
    FrameFixture f;
    CQVRClientView* view = f.frame.NewDocument();
    ASSERT_NE(view, nullptr);
    QStringList names;
    // Separators are written as "|", so the order and grouping of the menu's actions are compared
    // as one string.
    for (QAction* a : f.frame.ContextMenu()->actions())
        names << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    EXPECT_EQ(names.join(' '), "32815 32816 33817 32814 | 32906 32907");

    // Nothing selected: the menu still comes, with cut and delete off.
    QTest::mouseRelease(view, Qt::RightButton, {}, QPoint(40, 30));
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup, f.frame.ContextMenu());
    EXPECT_FALSE(f.frame.Action(32815)->isEnabled());
    EXPECT_FALSE(f.frame.Action(32814)->isEnabled());
    popup->close();
    // With a selection the edit commands are on.
    UIBaseCanvas& canvas = f.Canvas();
    // Selecting one added box enables both actions before the menu is shown again.
    Select(canvas, {&Add(canvas, Box(canvas, 100, 100, 900, 900))});
    QTest::mouseRelease(view, Qt::RightButton, {}, QPoint(40, 30));
    ASSERT_EQ(QApplication::activePopupWidget(), f.frame.ContextMenu());
    EXPECT_TRUE(f.frame.Action(32815)->isEnabled());
    EXPECT_TRUE(f.frame.Action(32814)->isEnabled());
    f.frame.ContextMenu()->close();
    // The left button still goes to the canvas, not to the menu.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST(FrameWiring, RecentFilesAreKeptForTheNextStart) {
    FrameFixture f;
    shelltest::ScriptedSaveLabel saveDialog;
    const QString users = f.folder.path("Files/UserLabels");
    QStringList paths;
    // The name b&c checks that an ampersand in a path is doubled in the menu text, so Qt shows it
    // rather than reading it as a mnemonic.
    for (const char* name : {"a", "b&c", "d", "e"}) {
        paths << users + "/" + name + ".zlf";
        shelltest::WriteBytes(paths.last(), shelltest::SampleLabelBytes());
        ASSERT_NE(f.frame.OpenDocumentFile(paths.last()), nullptr);
    }
    // The list is most recent first: the last opened file heads it.
    EXPECT_EQ(f.frame.RecentFiles(), (QStringList{paths[3], paths[2], paths[1], paths[0]}));
    // A new label's first save joins the list; the oldest leaves it.
    ASSERT_NE(f.frame.NewDocument(), nullptr);
    saveDialog.folder = users;
    saveDialog.name = QStringLiteral("新");
    // The saved new label goes on top and a, the oldest, drops off, leaving four entries.
    f.frame.RunCommand(32800);
    const QString saved = users + "/新.zlf";
    EXPECT_EQ(f.frame.RecentFiles(), (QStringList{saved, paths[3], paths[2], paths[1]}));
    // Opening a listed file again moves it to the top.
    ASSERT_NE(f.frame.OpenDocumentFile(paths[1]), nullptr);
    EXPECT_EQ(f.frame.RecentFiles(), (QStringList{paths[1], saved, paths[3], paths[2]}));

    // The next start shows them in the file menu, numbered anew without a file gone meanwhile.
    ASSERT_TRUE(QFile::remove(paths[3]));
    CMainFrameStandard next;
    EXPECT_EQ(next.RecentFiles(), f.frame.RecentFiles());
    QMenu* fileMenu = next.menuBar()->actions().first()->menu();
    Q_EMIT fileMenu->aboutToShow();
    QList<QAction*> rows;
    QStringList texts;
    // Recent-file rows are the visible actions whose object names start with 5761.
    for (QAction* a : fileMenu->actions())
        if (a->isVisible() && a->objectName().startsWith("5761")) {
            rows << a;
            texts << a->text();
        }
    EXPECT_EQ(texts, (QStringList{"&1 " + QString(paths[1]).replace("&", "&&"), "&2 " + saved,
                                  "&3 " + paths[2]}));
    ASSERT_EQ(rows.size(), 3);
    const qsizetype views = next.Views().size();
    // Triggering the third row opens d in a new view and moves it to the top. e stays in the
    // stored list though its file is gone.
    rows[2]->trigger();
    ASSERT_EQ(next.Views().size(), views + 1);
    EXPECT_EQ(next.ActiveView()->GetDocument()->Canvas().filePath, paths[2]);
    EXPECT_EQ(next.RecentFiles(), (QStringList{paths[2], paths[1], saved, paths[3]}));
    // No blank rows: with every listed file gone the menu shows none.
    for (const QString& path : next.RecentFiles())
        QFile::remove(path);
    // With every listed file removed, showing the menu again must leave no visible non-separator
    // action with empty text.
    Q_EMIT fileMenu->aboutToShow();
    for (QAction* a : fileMenu->actions())
        EXPECT_FALSE(a->isVisible() && a->text().isEmpty() && !a->isSeparator())
            << a->objectName().toStdString();
    // Each document of the second frame is marked saved, so none is left modified when the frame
    // is destroyed at the end of the test.
    for (CQVRClientView* view : next.Views())
        view->GetDocument()->Canvas().MarkSaved();
}

TEST(FrameWiring, TutorialOpensTheWebPageAndReportsNoFailure) {
    FrameFixture f;
    QList<QUrl> opened;
    // The opener is a replaceable static. The old one is restored right after the trigger, before
    // any assertion can end the test early.
    auto keep = CMainFrame::WebOpener();
    CMainFrame::WebOpener() = [&opened](const QUrl& page) {
        opened << page;
        return false; // no browser
    };
    f.frame.Action(32941)->trigger();
    CMainFrame::WebOpener() = keep;
    // Exactly one page was requested: the frame's tutorial page over https. A failed open shows no
    // message.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], CMainFrame::TutorialPage());
    EXPECT_EQ(opened[0].scheme(), "https");
    EXPECT_TRUE(f.prompt.messages.isEmpty());
}
