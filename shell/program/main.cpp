#include "canvas/UIBaseCanvas.h"
#include "canvas/UserPrompt.h"
#include "canvas/ui/UIHostWidget.h"
#include "model/DBarcode.h"
#include "model/DLabel.h"
#include "model/DShapes.h"
#include "model/LabelFile.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>

namespace {

using namespace vantrix;

// The canvas without its dialogs and clipboard: the element commands come with the
// full designer.
class ViewCanvas : public UIBaseCanvas {
public:
    using UIBaseCanvas::UIBaseCanvas;
    bool Copy() override { return false; }
    bool Paste() override { return false; }
    bool CanPaste() override { return false; }
    bool InsertTable(const QPoint&) override { return false; }
    bool InsertText(bool, const QPoint&) override { return false; }
    bool InsertImage(const QPoint&) override { return false; }
    bool InsertBarcode(const QPoint&) override { return false; }
    bool InsertBarcode2D(const QPoint&) override { return false; }
    bool InsertWordArt(const QPoint&) override { return false; }
    bool EditPaper() override { return false; }
    bool EditLine(DLine&) override { return false; }
    bool EditBox(DBox&) override { return false; }
    bool EditEllipse(DEllipse&) override { return false; }
    bool EditDiamond(DDiamond&) override { return false; }
    bool EditTable(DTable&) override { return false; }
    bool EditMultilineText(DLabelMultiline&) override { return false; }
    bool EditSinglelineText(DLabelSingleline&) override { return false; }
    bool EditImage(DImage&) override { return false; }
    bool EditBarcode(DBarcode&) override { return false; }
    bool EditBarcode2D(DBarcode2D&) override { return false; }
    bool EditPath(DPath&) override { return false; }
    bool EditWordArt(DWordArt&) override { return false; }
    int SetCursor(int) override { return -1; }
};

// A new 100 x 150 mm label at 203 dpi with a few elements.
void FillNewLabel(UIBaseCanvas& canvas) {
    DPaper& paper = canvas.paper;
    paper.labelWidth = 10000;
    paper.labelHeight = 15000;
    paper.dpi = 203;
    paper.backgroundColor = 0xFFFFFF;
    paper.cornerRadius = 300;
    auto add = [&canvas](std::unique_ptr<DElement> e) {
        canvas.elements[e->GetId()] = std::move(e);
    };
    add(std::make_unique<DBox>(&paper, QPoint(500, 500), QPoint(9500, 14500)));
    auto title = std::make_unique<DLabelSingleline>(&paper);
    title->x = 1000;
    title->y = 1000;
    title->text = QStringLiteral("QVR 标签");
    title->font.lfHeight = 800;
    title->width = 8000;
    title->height = 900;
    add(std::move(title));
    auto barcode = std::make_unique<DBarcode>(&paper);
    barcode->x = 1000;
    barcode->y = 2600;
    barcode->SetProperties(QStringLiteral("1234567890"), QStringLiteral("Code 128"), 3, 1500, 1,
                           2.0f, false, true, false, false, false, nullptr);
    add(std::move(barcode));
    auto code = std::make_unique<DBarcode2D>(&paper);
    code->x = 1000;
    code->y = 5500;
    code->SetProperties(QStringLiteral("https://example.org/qvr"), QStringLiteral("QR Code"), 6, 6,
                        0, -1, 1, true);
    add(std::move(code));
    add(std::make_unique<DEllipse>(&paper, QPoint(6000, 5500), QPoint(9000, 8500)));
}

bool LoadLabel(UIBaseCanvas& canvas, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Prompt().Message(ZLFStatusText(ZLFStatus::Corrupt), UserPrompt::Buttons::Ok,
                         UserPrompt::Icon::Error);
        return false;
    }
    const QByteArray bytes = file.readAll();
    const ZLFStatus status =
        DecodeZLFLabel(bytes.constData(), static_cast<size_t>(bytes.size()), &canvas.paper,
                       canvas.elements, canvas.pictureList, canvas.pathList, true);
    if (status != ZLFStatus::Ok) {
        Prompt().Message(ZLFStatusText(status), UserPrompt::Buttons::Ok, UserPrompt::Icon::Error);
        return false;
    }
    canvas.SetFilePath(path);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("QVR Standard"));
    auto* view = new UIHostWidget(&window);
    window.setCentralWidget(view);
    WidgetUserPrompt prompt(&window);
    SetPrompt(&prompt);

    auto owned = std::make_unique<ViewCanvas>(&view->Manager());
    ViewCanvas& canvas = *owned;
    view->SetRoot(std::move(owned));

    canvas.ClearDocument();
    const QStringList args = app.arguments();
    const bool opened = args.size() > 1 && LoadLabel(canvas, args.at(1));
    if (!opened) {
        canvas.ClearDocument();
        FillNewLabel(canvas);
    }
    canvas.ResetView();
    canvas.PushUndo(opened ? 1 : 0);
    canvas.MarkSaved();

    window.resize(1000, 760);
    window.show();
    const int result = app.exec();
    SetPrompt(nullptr);
    return result;
}
