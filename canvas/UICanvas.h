#pragma once

#include "canvas/UIBaseCanvas.h"

#include <QString>
#include <memory>
#include <vector>

class QMimeData;
class QWidget;

namespace vantrix {

class DialogFactory;
class FilePicker;
class UserPrompt;

// MIME type of the canvas's clipboard data ("QVR ZLFData"): one complete ZLF label holding
// the copied elements.
inline constexpr char kZlfMimeType[] = "application/x-qvr-zlfdata";

// The ZLF bytes a Copy puts on the clipboard: the paper and the selected elements in
// selection-number order.
std::vector<char> EncodeSelection(const DPaper& paper,
                                  const std::map<int32_t, DElement*>& selection);

// The paste offset in model units: round(DPI / 25.4 x 20) in single precision.
int PasteOffset(int32_t dpi);

// The concrete design canvas: the clipboard, the element dialogs and the cursor. Dialogs,
// file pickers and messages go through injected interfaces, so every command runs headless.
class UICanvas : public UIBaseCanvas {
public:
    // Null interfaces use the program's: the widget dialogs, Picker() and Prompt().
    explicit UICanvas(UIBaseManager* manager, DialogFactory* dialogs = nullptr,
                      FilePicker* picker = nullptr, UserPrompt* prompt = nullptr);
    ~UICanvas() override;

    bool Copy() override;
    bool Paste() override;
    bool CanPaste() override;
    bool InsertTable(const QPoint& at) override;
    bool InsertText(bool multiline, const QPoint& at) override;
    bool InsertImage(const QPoint& at) override;
    bool InsertBarcode(const QPoint& at) override;
    bool InsertBarcode2D(const QPoint& at) override;
    bool InsertWordArt(const QPoint& at) override;
    bool EditPaper() override;
    bool EditLine(DLine& element) override;
    bool EditBox(DBox& element) override;
    bool EditEllipse(DEllipse& element) override;
    bool EditDiamond(DDiamond& element) override;
    bool EditTable(DTable& element) override;
    bool EditMultilineText(DLabelMultiline& element) override;
    bool EditSinglelineText(DLabelSingleline& element) override;
    bool EditImage(DImage& element) override;
    bool EditBarcode(DBarcode& element) override;
    bool EditBarcode2D(DBarcode2D& element) override;
    bool EditPath(DPath& element) override;
    bool EditWordArt(DWordArt& element) override;
    // Returns the previous cursor as a Qt::CursorShape.
    int SetCursor(int handleCode) override;

    // Pastes ZLF bytes from any source (the clipboard's data); a refused buffer shows the
    // reader's message and changes nothing.
    bool PasteBytes(const QByteArray& bytes);
    // The Qt cursor shape for a handle code of the hit test.
    static Qt::CursorShape CursorForHandle(int handleCode);
    Qt::CursorShape CurrentCursor() const { return cursor_; }

private:
    QWidget* hostWindow() const;
    DialogFactory& dialogs() const;
    FilePicker& picker() const;
    UserPrompt& prompt() const;
    bool editText(DLabel& element, bool multiline);
    // A picture's pixel size in model units at the current zoom.

    std::unique_ptr<DialogFactory> ownDialogs_;
    DialogFactory* dialogs_;
    FilePicker* picker_;
    UserPrompt* prompt_;
    Qt::CursorShape cursor_ = Qt::ArrowCursor;
};

} // namespace vantrix
