#pragma once

#include "canvas/ui/UIControl.h"
#include "print/PrintJob.h"
#include "shell/QuickEntryLibrary.h"

#include <QString>
#include <array>
#include <cstdint>

class QWidget;

namespace vantrix {

class UIBaseCanvas;
class UIHostWidget;

// True when `path` lies inside `folder`, compared by whole path components, as written or
// with links followed.
bool IsPathBelow(const QString& path, const QString& folder);

// One open label: the canvas of its view, the name, the modified state, new, open, save,
// save as, close, print, quick entry and auto-save. Texts go to the message sink.
class CQVRStandardDoc : public OnMouseMoveListener,
                        public OnCheckIndexChangedListener,
                        public OnSelectItemsChangedListener,
                        public OnPropetiesChangedListener,
                        public OnDataSourceChangedListener {
public:
    // Counters of the selected elements by kind (see OnSelectItemsChanged).
    enum Counter {
        kLines,
        kBoxes,
        kEllipses,
        kDiamonds,
        kTables,
        kImages,
        kTexts,
        kMultilineTexts,
        kBarcodes,
        kCodes2D,
        kPaths,
        kLineStyled,
        kWordArts,
        kSelected,
        kElements,
        kCounterCount
    };

    // Builds the canvas as the root of `view`'s control tree.
    explicit CQVRStandardDoc(UIHostWidget& view);
    ~CQVRStandardDoc() override;
    CQVRStandardDoc(const CQVRStandardDoc&) = delete;
    CQVRStandardDoc& operator=(const CQVRStandardDoc&) = delete;

    UIBaseCanvas& Canvas() { return *canvas_; }
    const QString& Name() const { return name_; }
    const QString& LabelPath() const { return labelPath_; }
    uint32_t LastSaveTick() const { return lastSaveTick_; }
    void SetLastSaveTick(uint32_t tick) { lastSaveTick_ = tick; }
    bool IsModified() const;
    const std::array<int, kCounterCount>& Counters() const { return counters_; }

    bool OnNewDocument();
    bool OnOpenDocument(const QString& path);
    // The close question; false when the document stays open.
    bool CanCloseDocument();
    bool SaveLabel();
    void SaveLabelAs();
    void PrintLabel();
    // The proof-print dialog on the label as designed; "打印成功！" when it closes with OK.
    void ProofPrint();
    bool PackPrintJob(PrintJobRecord& job);
    void RunPrintDialog(const PrintJobRecord& job);
    // Runs the quick-entry form; its rows reach the view through host.deliverRows.
    void QuickInput(const QuickEntryHost& host);
    bool AutoSave();
    void SelectElementById(int id);
    void UpdateLabelPath(const QString& oldPath, const QString& newPath);

    // The first label of a run is "新建标签", then "新建标签 (2)", ... Tests reset it.
    static void ResetNewLabelCounter();

    void OnMouseMove(UIControl* sender, const QPoint& pt) override;
    void OnCheckIndexChanged(UIControl* sender, int index) override;
    void OnSelectItemsChanged(UIBaseCanvas* sender, int selectedCount) override;
    void OnPropetiesChanged(UIBaseCanvas* sender) override;
    void OnDataSourceChanged(UIBaseCanvas* sender) override;

private:
    void setName(const QString& name);
    bool encode(QByteArray& bytes);

    UIHostWidget& view_;
    UIBaseCanvas* canvas_; // owned by the view's control tree
    const bool wizardSwitch_ = true;
    QString name_;
    QString labelPath_;
    uint32_t lastSaveTick_ = 0;
    std::array<int, kCounterCount> counters_{};
};

} // namespace vantrix
