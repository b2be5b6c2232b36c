// The field pane: rows from the bound elements, the sample record, the double-click and the
// refresh after a data-source change of the document.
#include "ShellTestSupport.h"

#include "canvas/UIBaseCanvas.h"
#include "model/DImage.h"
#include "model/DLabel.h"
#include "model/DLine.h"
#include "shell/DesignView.h"
#include "shell/FieldPane.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <json/reader.h>

using namespace vantrix;
using namespace shelltest;

namespace {

// The bindings as the canvas collects them: bound texts, pictures and codes by element id.
DataBindingList Bindings(const UIBaseCanvas& canvas) {
    DataBindingList list;
    for (const auto& [id, element] : canvas.elements) {
        if (const auto* text = dynamic_cast<const DLabel*>(element.get())) {
            if (!text->dataFieldName.isEmpty())
                list.push_back({id, kBindText, text->keyword, text->dataFieldName});
        } else if (const auto* image = dynamic_cast<const DImage*>(element.get())) {
            if (!image->dataFieldName.isEmpty())
                list.push_back({id, kBindImage, false, image->dataFieldName});
        }
    }
    return list;
}

struct ShownRow {
    int picture;
    QString field;
    bool operator==(const ShownRow&) const = default;
};

std::vector<ShownRow> Shown(const QTreeWidget* list) {
    std::vector<ShownRow> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows.push_back({list->topLevelItem(i)->data(0, Qt::UserRole + 1).toInt(),
                        list->topLevelItem(i)->text(1)});
    return rows;
}

TEST(FieldPaneModel, RowsPicturesAndSampleRecord) {
    // A key text (id 1) on f1, an image (id 2) on f2; an unbound line has no binding.
    DataBindingList items = {{1, kBindText, true, "f1"}, {2, kBindImage, false, "f2"}};
    FieldPaneModel model;
    model.Refresh(items);
    ASSERT_EQ(model.Rows().size(), 2u);
    EXPECT_EQ(model.Rows()[0].picture, 4);
    EXPECT_EQ(model.Rows()[0].fieldName, "f1");
    EXPECT_EQ(model.Rows()[1].picture, 1);
    EXPECT_EQ(model.Rows()[1].elementId, 2);

    struct KindCase {
        int kind;
        bool key;
        int picture;
    };
    for (const KindCase& c : {KindCase{kBindText, false, 0}, KindCase{kBindBarcode1D, false, 2},
                              KindCase{kBindCode2D, false, 3}, KindCase{kBindBarcode1D, true, 6},
                              KindCase{kBindCode2D, true, 7}}) {
        model.Refresh({{9, c.kind, c.key, "x"}});
        EXPECT_EQ(model.Rows()[0].picture, c.picture) << c.kind << c.key;
    }

    // Same field twice: two rows, one member with the later number; members in byte order
    // of their UTF-8 names; plain UTF-8, no \u escapes.
    model.Refresh({{1, kBindText, false, "b"},
                   {2, kBindText, false, "中"},
                   {3, kBindImage, false, "a"},
                   {4, kBindText, false, "b"}});
    EXPECT_EQ(model.Rows().size(), 4u);
    const QString text = model.SampleDataText();
    EXPECT_EQ(text, "{\n   \"a\" : \"示例数据 3\",\n   \"b\" : \"示例数据 4\",\n"
                    "   \"中\" : \"示例数据 2\"\n}\n");
    EXPECT_FALSE(text.contains("\\u"));
    Json::Value parsed;
    ASSERT_TRUE(Json::Reader().parse(text.toStdString(), parsed));
    EXPECT_EQ(parsed.size(), 3u);

    model.Refresh({});
    EXPECT_EQ(model.SampleDataText(), "{}\n");
}

// Records the field-pane refreshes the document asks for, rebuilding the bindings first.
class FieldPaneFrame : public FrameHooks {
public:
    FieldPaneFrame() { SetFrame(this); }
    ~FieldPaneFrame() override { SetFrame(nullptr); }
    void RefreshFieldPane() override {
        if (!canvas || !pane)
            return;
        bindings = Bindings(*canvas);
        pane->RefreshFieldList();
    }
    UIBaseCanvas* canvas = nullptr;
    CDataSourceWnd* pane = nullptr;
    DataBindingList bindings;
};

TEST(FieldPane, ListDoubleClickAndRefreshAfterAFieldEdit) {
    ProgramFolder program;
    RecordingPrompt prompt;
    FixedPaperWizard paperWizard;
    FieldPaneFrame frame;
    CQVRClientView view;
    ASSERT_TRUE(view.GetDocument()->OnNewDocument());
    UIBaseCanvas& canvas = view.GetDocument()->Canvas();
    auto text = std::make_unique<DLabelSingleline>(&canvas.paper);
    text->dataFieldName = "f1";
    text->keyword = true;
    DLabel* textElement = text.get();
    canvas.AddElement(std::move(text));
    canvas.AddElement(std::make_unique<DLine>(&canvas.paper, QPoint(0, 0), QPoint(500, 0)));
    auto image = std::make_unique<DImage>(&canvas.paper, QPoint(100, 100));
    image->dataFieldName = "f2";
    const int imageId = image->GetId();
    canvas.AddElement(std::move(image));

    CDataSourceWnd pane(&frame.bindings);
    frame.canvas = &canvas;
    frame.pane = &pane;
    EXPECT_EQ(pane.objectName(), "152");
    EXPECT_EQ(pane.windowTitle(), "数据件");
    QTreeWidget* list = pane.findChild<QTreeWidget*>("191");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isHeaderHidden());
    EXPECT_EQ(list->columnWidth(0), 40);
    EXPECT_EQ(list->columnWidth(1), 160);
    EXPECT_EQ(list->topLevelItemCount(), 0);

    canvas.PushUndo(3); // the data-source event of an edit
    EXPECT_EQ(Shown(list), (std::vector<ShownRow>{{4, "f1"}, {1, "f2"}}));
    EXPECT_FALSE(list->topLevelItem(0)->icon(0).isNull());

    // A "数据件" edit in the properties pane: the field changes and a snapshot is pushed.
    textElement->dataFieldName = "名称";
    canvas.PushUndo(3);
    EXPECT_EQ(Shown(list), (std::vector<ShownRow>{{4, "名称"}, {1, "f2"}}));

    int selected = 0;
    pane.SetSelectElement([&selected](int id) { selected = id; });
    pane.OnFieldDblClk(); // no current row
    EXPECT_EQ(selected, 0);
    list->setCurrentItem(list->topLevelItem(1));
    pane.OnFieldDblClk();
    EXPECT_EQ(selected, imageId);

    // Command 138 opens the format dialog with the sample record.
    QString shown;
    QTimer::singleShot(0, [&shown] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "13425" && w->isVisible()) {
                shown = w->findChild<QPlainTextEdit*>("13278")->toPlainText();
                w->close();
            }
    });
    pane.findChild<QToolBar*>("171")->findChild<QAction*>("138")->trigger();
    EXPECT_EQ(shown, pane.Model().SampleDataText());
    EXPECT_TRUE(shown.contains("示例数据 1"));
}

} // namespace
