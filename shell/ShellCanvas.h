#pragma once

#include "canvas/UIBaseCanvas.h"

namespace vantrix {

// The design canvas of a document until the editing canvas with its dialogs and clipboard
// joins the program: viewing, selecting and the frame only.
class ShellCanvas : public UIBaseCanvas {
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

} // namespace vantrix
