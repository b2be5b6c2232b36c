#pragma once

#include "canvas/UIBaseCanvas.h"
#include "canvas/ui/UIControl.h"
#include "model/DBarcode.h"
#include "model/DImage.h"
#include "model/DLabel.h"
#include "model/DLine.h"
#include "model/DPath.h"
#include "model/DShapes.h"
#include "model/DTable.h"
#include "model/DWordArt.h"

#include <QImage>
#include <QPainter>
#include <QStringList>

namespace canvastest {

using namespace vantrix;

// A manager without a window: records invalidations, answers modifiers and ticks as set.
class FakeManager : public UIBaseManager {
public:
    int GetDpiX() override { return 96; }
    int GetDpiY() override { return 96; }
    void InvalidateAll() override { ++invalidations; }
    void InvalidateRect(const Rect*) override { ++invalidations; }
    bool ClientToScreen(QPoint*) override { return true; }
    bool IsAltDown() override { return alt; }
    bool IsCtrlDown() override { return ctrl; }
    bool IsShiftDown() override { return shift; }
    uint32_t TickCount() override { return tick; }

    int invalidations = 0;
    bool alt = false, ctrl = false, shift = false;
    uint32_t tick = 0;
};

// The canvas with its dialog and clipboard operations recorded instead of performed.
class RecordingCanvas : public UIBaseCanvas {
public:
    using UIBaseCanvas::UIBaseCanvas;

    QStringList calls;
    bool copyResult = true;

    bool Copy() override { return calls << "Copy", copyResult; }
    bool Paste() override { return calls << "Paste", false; }
    bool CanPaste() override { return calls << "CanPaste", false; }
    bool InsertTable(const QPoint&) override { return calls << "InsertTable", false; }
    bool InsertText(bool, const QPoint&) override { return calls << "InsertText", false; }
    bool InsertImage(const QPoint&) override { return calls << "InsertImage", false; }
    bool InsertBarcode(const QPoint&) override { return calls << "InsertBarcode", false; }
    bool InsertBarcode2D(const QPoint&) override { return calls << "InsertBarcode2D", false; }
    bool InsertWordArt(const QPoint&) override { return calls << "InsertWordArt", false; }
    bool EditPaper() override { return calls << "EditPaper", false; }
    bool EditLine(DLine&) override { return calls << "EditLine", false; }
    bool EditBox(DBox&) override { return calls << "EditBox", false; }
    bool EditEllipse(DEllipse&) override { return calls << "EditEllipse", false; }
    bool EditDiamond(DDiamond&) override { return calls << "EditDiamond", false; }
    bool EditTable(DTable&) override { return calls << "EditTable", false; }
    bool EditMultilineText(DLabelMultiline&) override { return calls << "EditMultiline", false; }
    bool EditSinglelineText(DLabelSingleline&) override { return calls << "EditSingleline", false; }
    bool EditImage(DImage&) override { return calls << "EditImage", false; }
    bool EditBarcode(DBarcode&) override { return calls << "EditBarcode", false; }
    bool EditBarcode2D(DBarcode2D&) override { return calls << "EditBarcode2D", false; }
    bool EditPath(DPath&) override { return calls << "EditPath", false; }
    bool EditWordArt(DWordArt&) override { return calls << "EditWordArt", false; }
    int SetCursor(int code) override { return calls << QString("SetCursor %1").arg(code), -1; }
};

// A canvas of the given size on a fake manager, holding a label of w x h (1/100 mm).
struct CanvasFixture {
    FakeManager manager;
    RecordingCanvas* canvas = nullptr;

    CanvasFixture(int width, int height, int labelWidth, int labelHeight, int dpi = 203) {
        canvas = new RecordingCanvas(&manager);
        manager.ownedControls.push_back(canvas);
        manager.root = canvas;
        canvas->paper.labelWidth = labelWidth;
        canvas->paper.labelHeight = labelHeight;
        canvas->paper.dpi = dpi;
        canvas->paper.backgroundColor = 0xFFFFFF;
        manager.Resize(width, height);
        canvas->ResetView();
    }

    // Paints the whole canvas into an image of its size.
    QImage Paint() {
        QImage image(canvas->width, canvas->height, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter g(&image);
        const Rect client{0, 0, canvas->width, canvas->height};
        manager.Paint(&g, &client, &client);
        return image;
    }
};

// One element of every kind on the canvas's paper, laid out over a 100 x 70 mm label.
inline void AddEveryElementKind(UIBaseCanvas& canvas) {
    DPaper* paper = &canvas.paper;
    auto add = [&canvas](std::unique_ptr<DElement> e) {
        canvas.elements[e->GetId()] = std::move(e);
    };
    add(std::make_unique<DLine>(paper, QPoint(500, 500), QPoint(9500, 500)));
    auto box = std::make_unique<DBox>(paper, QPoint(500, 800), QPoint(3000, 2500));
    box->fillColor = MakeColorRef(0xDD, 0xEE, 0xFF);
    add(std::move(box));
    add(std::make_unique<DEllipse>(paper, QPoint(3500, 800), QPoint(6000, 2500)));
    add(std::make_unique<DDiamond>(paper, QPoint(6500, 800), QPoint(9500, 2500)));
    auto single = std::make_unique<DLabelSingleline>(paper);
    single->x = 500;
    single->y = 2800;
    single->width = 4500;
    single->height = 600;
    single->font.lfHeight = 500;
    single->text = QStringLiteral("单行文本 Text");
    add(std::move(single));
    auto multi = std::make_unique<DLabelMultiline>(paper);
    multi->x = 5200;
    multi->y = 2800;
    multi->width = 4300;
    multi->height = 1200;
    multi->font.lfHeight = 400;
    multi->text = QStringLiteral("多行文本\nsecond line");
    add(std::move(multi));
    auto picture = std::make_shared<QImage>(40, 30, QImage::Format_RGB32);
    picture->fill(QColor(0x30, 0x90, 0x30));
    canvas.pictureList.push_back(picture);
    auto image = std::make_unique<DImage>(paper, QPoint(500, 4200));
    image->width = 1500;
    image->height = 1100;
    image->picture = picture;
    add(std::move(image));
    add(std::make_unique<DTable>(paper, QPoint(2200, 4200), 2, 3, 700, 500, 10, 0, -1, 0));
    auto barcode = std::make_unique<DBarcode>(paper);
    barcode->x = 4500;
    barcode->y = 4200;
    barcode->SetProperties(QStringLiteral("QVR123"), QStringLiteral("Code 128"), 2, 1000, 1, 2.0f,
                           false, true, false, false, false, nullptr);
    add(std::move(barcode));
    auto code = std::make_unique<DBarcode2D>(paper);
    code->x = 8000;
    code->y = 4200;
    code->SetProperties(QStringLiteral("QVR"), QStringLiteral("QR Code"), 4, 4, 0, -1, 1, true);
    add(std::move(code));
    auto points = std::make_shared<PathPointList>(
        PathPointList{{kPathPointStart, 0, 0},
                      {kPathPointLine, 10, 0},
                      {kPathPointLine, 5, 10},
                      {static_cast<uint8_t>(kPathPointLine | kPathPointCloseSubpath), 0, 0}});
    canvas.pathList.push_back(points);
    add(std::make_unique<DPath>(paper, QPoint(500, 5600), points, 1000, 1000));
    auto art = std::make_unique<DWordArt>(paper);
    art->x = 2200;
    art->y = 5600;
    art->width = 4000;
    art->height = 1200;
    art->warpStyle = 6;
    art->text = QStringLiteral("WordArt");
    art->font.lfHeight = 800;
    art->fontColor = MakeColorRef(0xC0, 0x20, 0x20);
    add(std::move(art));
}

} // namespace canvastest
