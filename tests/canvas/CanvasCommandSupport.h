#pragma once

// A UICanvas on a window-less manager with scripted dialogs, picker and prompt, and a log of
// its listeners, for the editing, formatting, property and command tests.
#include "CanvasTestSupport.h"
#include "canvas/CanvasRounding.h"
#include "canvas/DialogFactory.h"
#include "canvas/UICanvas.h"
#include "tests/common/ScriptedPrompt.h"

#include <functional>
#include <string>
#include <vector>

namespace canvastest {

using namespace vantrix;

// Each dialog answers through its function (Cancel when unset); every call is logged by
// name, with the values it was given kept for inspection.
class ScriptedDialogs : public DialogFactory {
public:
    template <typename T> using Answer = std::function<std::optional<T>(const T&)>;

    QStringList calls;
    QStringList lastFieldNames;
    int lastDpi = 0;
    Answer<TableWizardValues> tableWizard;
    Answer<TableEditorValues> tableEditor;
    Answer<TextDialogValues> text;
    Answer<WordArtDialogValues> wordArt;
    Answer<LineEditorValues> line;
    Answer<ShapeEditorValues> shape; // box, ellipse and diamond
    Answer<ImageEditorValues> image;
    Answer<PathEditorValues> path;
    Answer<BarcodeWizardValues> barcode;
    Answer<Barcode2DWizardValues> barcode2D;
    Answer<DPaper> paper;

    std::optional<TableWizardValues> TableWizard(QWidget*, const TableWizardValues& v) override {
        return run("TableWizard", tableWizard, v);
    }
    std::optional<TableEditorValues> TableEditor(QWidget*, const TableEditorValues& v) override {
        return run("TableEditor", tableEditor, v);
    }
    std::optional<TextDialogValues> TextDialog(QWidget*, bool multiline, const QStringList& names,
                                               const TextDialogValues& v) override {
        lastFieldNames = names;
        return run(multiline ? "CLabelMultiline" : "CLabelWizard", text, v);
    }
    std::optional<WordArtDialogValues> WordArtWizard(QWidget*,
                                                     const WordArtDialogValues& v) override {
        return run("WordArtWizard", wordArt, v);
    }
    std::optional<LineEditorValues> LineEditor(QWidget*, const LineEditorValues& v) override {
        return run("LineEditor", line, v);
    }
    std::optional<ShapeEditorValues> BoxEditor(QWidget*, const ShapeEditorValues& v) override {
        return run("BoxEditor", shape, v);
    }
    std::optional<ShapeEditorValues> EllipseEditor(QWidget*, const ShapeEditorValues& v) override {
        return run("EllipseEditor", shape, v);
    }
    std::optional<ShapeEditorValues> DiamondEditor(QWidget*, const ShapeEditorValues& v) override {
        return run("DiamondEditor", shape, v);
    }
    std::optional<ImageEditorValues> ImageEditor(QWidget*, const QStringList& names,
                                                 const ImageEditorValues& v) override {
        lastFieldNames = names;
        return run("ImageEditor", image, v);
    }
    std::optional<PathEditorValues> PathEditor(QWidget*, const PathEditorValues& v) override {
        return run("PathEditor", path, v);
    }
    std::optional<BarcodeWizardValues> BarcodeWizard(QWidget*, const QStringList& names, int dpi,
                                                     const BarcodeWizardValues& v) override {
        lastFieldNames = names;
        lastDpi = dpi;
        return run("BarcodeWizard", barcode, v);
    }
    std::optional<Barcode2DWizardValues> Barcode2DWizard(QWidget*, const QStringList& names,
                                                         const Barcode2DWizardValues& v) override {
        lastFieldNames = names;
        return run("Barcode2DWizard", barcode2D, v);
    }
    std::optional<DPaper> PaperWizard(QWidget*, bool catalogue, const DPaper& p) override {
        calls << QStringLiteral("PaperWizard %1").arg(catalogue);
        return paper ? paper(p) : std::nullopt;
    }

private:
    template <typename T>
    std::optional<T> run(const char* name, const Answer<T>& answer, const T& values) {
        calls << QString::fromLatin1(name);
        return answer ? answer(values) : std::nullopt;
    }
};

// Every listener of the canvas, logged in order as short texts.
class CanvasLog : public OnSelectItemsChangedListener,
                  public OnDataSourceChangedListener,
                  public OnCheckIndexChangedListener,
                  public OnPropetiesChangedListener,
                  public OnFormatAppliedListener {
public:
    void OnSelectItemsChanged(UIBaseCanvas*, int count) override {
        events.push_back("sel " + std::to_string(count));
    }
    void OnDataSourceChanged(UIBaseCanvas*) override { events.push_back("data"); }
    void OnCheckIndexChanged(UIControl*, int index) override {
        events.push_back("tool " + std::to_string(index));
    }
    void OnPropetiesChanged(UIBaseCanvas*) override { events.push_back("props"); }
    void OnFormatApplied(UIBaseCanvas*) override { events.push_back("format"); }

    std::vector<std::string> Take() { return std::exchange(events, {}); }
    std::vector<std::string> events;
};

// A 254-DPI label of 8000 x 6000 units at zoom 1 (one pixel = 10 units) on a 1200 x 900
// canvas: model points that are multiples of 10 survive the trip through pixels exactly.
struct CommandFixture {
    FakeManager manager;
    ScriptedDialogs dialogs;
    testsupport::ScriptedPrompt prompt;
    UICanvas* canvas = nullptr;
    CanvasLog log;

    explicit CommandFixture(int labelWidth = 8000, int labelHeight = 6000, int dpi = 254) {
        canvas = new UICanvas(&manager, &dialogs, &prompt, &prompt);
        manager.ownedControls.push_back(canvas);
        manager.root = canvas;
        canvas->paper.labelWidth = labelWidth;
        canvas->paper.labelHeight = labelHeight;
        canvas->paper.dpi = dpi;
        canvas->paper.backgroundColor = 0xFFFFFF;
        manager.Resize(1200, 900);
        canvas->ResetView();
        canvas->SetZoom(1.0f);
        canvas->selectItemsListener = &log;
        canvas->dataSourceListener = &log;
        canvas->checkIndexListener = &log;
        canvas->propertiesListener = &log;
        canvas->formatAppliedListener = &log;
        canvas->PushUndo(0);
        log.Take();
    }

    UICanvas& c() { return *canvas; }
    size_t UndoCount() const { return canvas->undoHistory.size(); }
    int LastAction() const { return canvas->undoHistory.back()->actionCode; }

    // The host pixel of a model point.
    QPoint Host(int ux, int uy) const {
        const double s = canvas->Scale();
        return QPoint(canvas->viewRect.left + canvas->paperRect.left + RoundToInt(ux * s),
                      canvas->viewRect.top + canvas->paperRect.top + RoundToInt(uy * s));
    }
    void Keys(bool ctrl, bool alt = false, bool shift = false) {
        manager.ctrl = ctrl;
        manager.alt = alt;
        manager.shift = shift;
    }
    void Down(int x, int y) { manager.OnLButtonDown(Host(x, y)); }
    void Move(int x, int y) { manager.OnMouseMove(Host(x, y)); }
    void Up(int x, int y) { manager.OnLButtonUp(Host(x, y)); }
    void Drag(QPoint from, QPoint to) {
        Down(from.x(), from.y());
        Move((from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
        Move(to.x(), to.y());
        Up(to.x(), to.y());
    }
    void Click(int x, int y) {
        Down(x, y);
        Up(x, y);
    }
    void DoubleClick(int x, int y) {
        Click(x, y);
        manager.OnLButtonDblClk(Host(x, y));
        Up(x, y);
    }

    template <typename T> T* Add(std::unique_ptr<T> e) {
        T* raw = e.get();
        canvas->elements[raw->GetId()] = std::move(e);
        return raw;
    }
    DBox* AddBox(int x, int y, int w, int h) {
        return Add(std::make_unique<DBox>(&canvas->paper, QPoint(x, y), QPoint(x + w, y + h)));
    }
    DLabelSingleline* AddText(int x, int y, const QString& text, const QString& field = {}) {
        auto t = std::make_unique<DLabelSingleline>(&canvas->paper);
        t->x = x;
        t->y = y;
        t->width = 2000;
        t->height = 500;
        t->text = text;
        t->dataFieldName = field;
        return Add(std::move(t));
    }
    void Select(std::initializer_list<DElement*> list) {
        canvas->SelectOnly(nullptr);
        for (DElement* e : list)
            e->selection = ++canvas->selectionCounter;
        canvas->RebuildSelection();
    }
    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (const auto& [id, e] : canvas->elements)
            ids.push_back(id);
        return ids;
    }
};

} // namespace canvastest
