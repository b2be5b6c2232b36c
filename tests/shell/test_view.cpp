// The design view: the quick-entry library and its rows, pictures and icons dropped from
// the panes, and the timer that reaches the drawn controls.
#include "ShellTestSupport.h"
#include "ViewPixels.h"

#include "canvas/ClientData.h"
#include "canvas/UIBaseCanvas.h"
#include "model/DImage.h"
#include "model/DPath.h"
#include "shell/DesignView.h"
#include "shell/QuickEntryLibrary.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QTest>

using namespace vantrix;
using namespace shelltest;

namespace {

// Stub libraries sit beside the test executable, and each variant subfolder holds one stub
// behaviour.
QString StubFolder(const char* variant) {
    return QCoreApplication::applicationDirPath() + "/shell_stubs/" + variant;
}

class ViewTest : public ::testing::Test {
protected:
    // Each test starts from a label written from SampleLabelBytes and opened in the view. The
    // 900x700 size keeps the drop points used below inside the client area. An ASSERT failure here
    // stops the test before its body runs.
    void SetUp() override {
        label = program.path("Files/UserLabels/标签.zlf");
        WriteBytes(label, SampleLabelBytes());
        view.resize(900, 700);
        ASSERT_TRUE(view.GetDocument()->OnOpenDocument(label));
    }
    // QuickEntry() is shared by the whole process, so unloading here keeps a stub that one test
    // loaded from reaching the next test.
    void TearDown() override { QuickEntry().Unload(); }

    // These members are constructed before view and destroyed after it, because members are
    // destroyed in reverse order of declaration.
    ProgramFolder program;
    RecordingPrompt prompt;
    RecordingPrintDialog dialog;
    FakeClock clock;
    QString label;
    CQVRClientView view;
};

TEST_F(ViewTest, QuickEntryLibraryLoading) {
    struct Case {
        const char* variant;
        bool loads;
        QStringList messages;
    };
    // The cases run in order on the same library object. The last one leaves the "returns_seven"
    // stub loaded, and the QuickInput call after the loop depends on that.
    const Case cases[] = {
        {"no_such_folder", false, {"快速录入插件加载失败！"}},
        {"missing_export", false, {"快速录入插件加载失败！"}},
        {"returns_seven", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        prompt.messages.clear();
        EXPECT_EQ(QuickEntry().Load(StubFolder(c.variant)), c.loads);
        EXPECT_EQ(QuickEntry().IsLoaded(), c.loads);
        EXPECT_EQ(prompt.messages, c.messages);
    }
    // The stub's failure code is reported.
    prompt.messages.clear();
    // The stub left loaded by the last case reports code 7, which appears in the message.
    view.QuickInput();
    EXPECT_EQ(prompt.messages, QStringList{"SetDllFormPRec failed with code 7."});
    // Without the library the command says so.
    QuickEntry().Unload();
    prompt.messages.clear();
    view.QuickInput();
    EXPECT_EQ(prompt.messages, QStringList{"QVRDataPrint.dll 装载失败！"});
}

TEST_F(ViewTest, RowsFromTheQuickEntryFormReachThePrintDialog) {
    // Opening rebuilt the process-wide binding list from the canvas.
    ASSERT_FALSE(ClientData().bindings().empty());
    for (const DataBindingItem& item : ClientData().bindings())
        EXPECT_EQ(item.fieldName, QStringLiteral("名称"));
    ASSERT_TRUE(QuickEntry().Load(StubFolder("sends_rows")));
    // A single QuickInput call yields one print job, from the echoed field list, and one
    // empty-data prompt, from the empty block.
    view.QuickInput();
    // The stub echoes the field list, then sends an empty block.
    ASSERT_EQ(dialog.jobs.size(), 1u);
    const PrintJobRecord& job = dialog.jobs[0];
    EXPECT_EQ(job.kind, 1);
    EXPECT_EQ(job.labelPath, label);
    // The job carries the opened label's path and its unchanged bytes.
    EXPECT_EQ(job.labelBytes, SampleLabelBytes());
    // The field list as the canvas writes it: the bound names, then the copies member.
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(job.printData)).array(),
              QJsonArray({"名称", "$打印份数$"}));
    EXPECT_EQ(prompt.messages, QStringList{"打印数据不能为空！"});

    // Rows given directly: Chinese JSON arrives byte for byte.
    dialog.jobs.clear();
    prompt.messages.clear();
    const QByteArray rows = QByteArray("[{\"名称\":\"苹果\",\"规格\":\"500克\"}]");
    // The call with real bytes queues one job. The nullptr call with size 5 queues nothing and
    // only adds the empty-data prompt, so the job count stays at 1.
    view.ReceiveRows(rows.constData(), static_cast<size_t>(rows.size()));
    view.ReceiveRows(nullptr, 5);
    ASSERT_EQ(dialog.jobs.size(), 1u);
    EXPECT_EQ(QByteArray::fromStdString(dialog.jobs[0].printData), rows);
    EXPECT_EQ(dialog.jobs[0].kind, 1);
    EXPECT_EQ(prompt.messages, QStringList{"打印数据不能为空！"});
}

TEST_F(ViewTest, QuickEntryNeedsABoundElement) {
    ASSERT_TRUE(QuickEntry().Load(StubFolder("sends_rows")));
    UIBaseCanvas& canvas = view.GetDocument()->Canvas();
    // Clearing dataFieldName on every DLabel leaves the canvas with no bound element, so
    // QuickInput prompts and queues no job.
    for (auto& [id, element] : canvas.elements)
        if (auto* text = dynamic_cast<DLabel*>(element.get()))
            text->dataFieldName.clear();
    view.QuickInput();
    EXPECT_EQ(prompt.messages, QStringList{"当前标签没有定义数据源，无法执行快速录入！"});
    EXPECT_TRUE(dialog.jobs.empty());
}

TEST_F(ViewTest, DroppedPicturesAreCentredAndSizedInPaperUnits) {
    struct Case {
        int dpi;
        float zoom;
        QSize expected;
    };
    // The 200x100 px picture scales inversely with both zoom and dpi. For example, 2502 at zoom 1
    // becomes 1251 at zoom 2, and 1251 becomes 626 because 625.5 rounds up. Also, 2502 × 203/300 =
    // 1693 and 1251 × 203/300 = 846.5, which rounds to 847.
    const Case cases[] = {
        {203, 1.0f, {2502, 1251}},
        {203, 2.0f, {1251, 626}},
        {300, 1.0f, {1693, 847}},
    };
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    // The window must be shown and exposed before ViewPixels can read drawn pixels.
    view.show(); // laid out at its size and drawn as a user sees it
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        UIBaseCanvas& canvas = view.GetDocument()->Canvas();
        canvas.paper.dpi = c.dpi;
        // Layout runs after the dpi change and before the zoom is set, so the new dpi is in effect
        // for the drop.
        canvas.Layout();
        canvas.SetZoom(c.zoom);
        const size_t before = canvas.elements.size();
        const QPoint client(450, 330);
        view.DropImage(std::make_shared<const QImage>(picture), view.mapToGlobal(client));
        ASSERT_EQ(canvas.elements.size(), before + 1);
        const auto* image = dynamic_cast<const DImage*>(canvas.elements.rbegin()->second.get());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(QSize(image->width, image->height), c.expected);
        // The element and the canvas's last pictureList entry hold the same picture object, not a
        // copy.
        EXPECT_EQ(image->picture.get(), canvas.pictureList.back().get());
        EXPECT_EQ(canvas.selectionMap.size(), 1u);
        EXPECT_TRUE(view.GetDocument()->IsModified());
        // As the view draws it: the picture's centre lies under the drop point.
        const QRect shown = ColourBox(ViewPixels(&view), QColor(Qt::darkGreen).rgb());
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_NEAR(QRectF(shown).center().x(), client.x(), 1.0);
        EXPECT_NEAR(QRectF(shown).center().y(), client.y(), 1.0);
        EXPECT_EQ(view.GetDocument()->Counters()[CQVRStandardDoc::kImages], 1);
        // The next picture must be the only one of its colour.
        canvas.DeleteSelection();
        canvas.SetZoom(1.0f);
    }
}

TEST_F(ViewTest, DroppedIconsAndTheDragData) {
    const PathPointList square = {{0, 0, 0}, {1, 64, 0}, {1, 64, 32}, {0x81, 0, 32}};
    PathPointList read;
    ASSERT_TRUE(DecodeIconDrag(EncodeIconDrag(square), read));
    EXPECT_EQ(read, square);
    // The rejected inputs are an empty buffer, a header whose count has no data after it, a valid
    // encoding cut short by one byte, and an all-ones header.
    for (const QByteArray& broken :
         {QByteArray(), QByteArray("\x00\x00\x00\x05", 4), EncodeIconDrag(square).chopped(1),
          QByteArray("\xff\xff\xff\xff", 4)})
        EXPECT_FALSE(DecodeIconDrag(broken, read));

    UIBaseCanvas& canvas = view.GetDocument()->Canvas();
    canvas.Layout();
    canvas.SetZoom(1.0f);
    view.DropPath(std::make_shared<const PathPointList>(square),
                  view.mapToGlobal(QPoint(400, 300)));
    const auto* path = dynamic_cast<const DPath*>(canvas.elements.rbegin()->second.get());
    ASSERT_NE(path, nullptr);
    // The height is 400 for 32 px, the same 12.5 units per pixel as 400/32, while 64 px gives 801.
    EXPECT_EQ(path->width, 801); // 64 px at 203 dpi
    EXPECT_EQ(path->height, 400);
    EXPECT_EQ(path->fillColor, 0u);
    EXPECT_EQ(path->backgroundColor, -1);
    EXPECT_EQ(canvas.pathList.back().get(), path->path.get());
}

TEST_F(ViewTest, TimerMessagesOfOtherIdsDoNotAutoSave) {
    UIBaseCanvas& canvas = view.GetDocument()->Canvas();
    // PushUndo marks the document modified, and the clock then advances 600000 ms so the auto-save
    // interval has passed.
    canvas.PushUndo(3);
    clock.tick += 10 * 60000;
    const QByteArray before = ReadBytes(label);
    // A timer id other than the auto-save id must leave the document modified and post no status.
    // Only kAutoSaveTimerId saves, clears the modified flag and posts a single status.
    view.OnViewTimer(UIHostWidget::kTimerId);
    EXPECT_TRUE(view.GetDocument()->IsModified());
    EXPECT_TRUE(prompt.statuses.isEmpty());
    view.OnViewTimer(CQVRClientView::kAutoSaveTimerId);
    EXPECT_FALSE(view.GetDocument()->IsModified());
    EXPECT_EQ(prompt.statuses, QStringList{"[09:05:07] 自动保存成功！"});
}

} // namespace
