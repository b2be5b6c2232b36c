/*
 * Backs one designer view with a document object. The constructor creates the canvas, gives its
 * ownership to the view's control tree, and registers the document as the canvas's listener for
 * mouse moves, tool changes, selection, property and data-source changes. New, open, save,
 * save-as, auto-save and print all work on the canvas's paper and element map, and turn them into
 * ZLF bytes through encode. Two paths are kept: the canvas's file path decides whether saving
 * writes in place, and labelPath_ records where the label was opened or saved.
 */
#include "shell/LabelDocument.h"

#include "canvas/ClientData.h"
#include "canvas/UICanvas.h"
#include "canvas/UserPrompt.h"
#include "canvas/ui/UIHostWidget.h"
#include "jobs/PrintWizard.h"
#include "model/DBarcode.h"
#include "model/DImage.h"
#include "model/DLabel.h"
#include "model/DataFolders.h"
#include "model/Encoding.h"
#include "model/FileReading.h"
#include "model/FileWriting.h"
#include "model/LabelFile.h"
#include "model/LabelLibrary.h"
#include "shell/AutoSaveSettings.h"
#include "shell/DesignerDialogs.h"
#include "shell/QuickEntryLibrary.h"
#include "shell/ShellServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vantrix {

namespace {

// Shared by every document in the process. It only grows on a confirmed new-label wizard and is
// reset only by ResetNewLabelCounter.
int g_newLabelCount = 0;

void Error(const QString& text) {
    Prompt().Message(text, UserPrompt::Buttons::Ok, UserPrompt::Icon::Error);
}

} // namespace

// The folder itself is not "below" itself. Appending '/' keeps prefixes from matching mid-name:
// for folder "/d/labels", "/d/labels2/x.zlf" fails because "/d/labels/" is not its prefix. An
// empty key from LabelFileKey never matches.
bool IsPathBelow(const QString& path, const QString& folder) {
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString base = PathAsOpened(folder);
    const QString inner = PathAsOpened(path);
    if (inner.startsWith(base + QLatin1Char('/')))
        return true;
    // A label reached through a link lies where its file lies.
    const QString folderKey = LabelFileKey(folder);
    return !folderKey.isEmpty() && LabelFileKey(path).startsWith(folderKey + QLatin1Char('/'));
}

// canvas_ stays a raw pointer after the unique_ptr moves into the view, so it is valid only while
// the view's tree holds the canvas.
CQVRStandardDoc::CQVRStandardDoc(UIHostWidget& view) : view_(view) {
    auto canvas = std::make_unique<UICanvas>(&view.Manager(), &DesignerDialogs());
    canvas->notifyWhileDragging = false;
    canvas_ = canvas.get();
    canvas_->mouseMoveListener = this;
    canvas_->checkIndexListener = this;
    canvas_->selectItemsListener = this;
    canvas_->propertiesListener = this;
    canvas_->dataSourceListener = this;
    view.SetRoot(std::move(canvas));
    view.Manager().InvalidateAll();
}

// Listeners are cleared so a canvas that outlives the document does not call back into it.
CQVRStandardDoc::~CQVRStandardDoc() {
    canvas_->mouseMoveListener = nullptr;
    canvas_->checkIndexListener = nullptr;
    canvas_->selectItemsListener = nullptr;
    canvas_->propertiesListener = nullptr;
    canvas_->dataSourceListener = nullptr;
}

void CQVRStandardDoc::ResetNewLabelCounter() {
    g_newLabelCount = 0;
}

bool CQVRStandardDoc::IsModified() const {
    return canvas_->IsModified();
}

void CQVRStandardDoc::setName(const QString& name) {
    name_ = name;
    view_.setWindowTitle(name);
    Frame().SetTitle(&view_, name);
}

bool CQVRStandardDoc::encode(QByteArray& bytes) {
    std::vector<char> out;
    // EncodeZLFLabel signals success with 1. On any other value `bytes` is left untouched.
    if (EncodeZLFLabel(&canvas_->paper, canvas_->elements, out) != 1)
        return false;
    bytes = QByteArray(out.data(), static_cast<qsizetype>(out.size()));
    return true;
}

bool CQVRStandardDoc::OnNewDocument() {
    const std::optional<DPaper> paper = PaperWizard().RunNewLabel(wizardSwitch_, &view_);
    // A cancelled wizard changes nothing, not even the new-label counter.
    if (!paper)
        return false;
    ++g_newLabelCount;
    // The third new label of a run is named "新建标签 (3)".
    setName(g_newLabelCount == 1 ? QStringLiteral("新建标签")
                                 : QStringLiteral("新建标签 (%1)").arg(g_newLabelCount));
    canvas_->SetFilePath({});
    canvas_->ClearDocument();
    canvas_->paper.CopyFrom(*paper);
    canvas_->ResetView();
    // The undo baseline is pushed before MarkSaved, so a fresh label starts unmodified and
    // CanCloseDocument asks nothing.
    canvas_->PushUndo(0);
    canvas_->MarkSaved();
    canvas_->NotifySelectionChanged();
    canvas_->visible = true;
    lastSaveTick_ = Clock().Tick();
    return true;
}

bool CQVRStandardDoc::OnOpenDocument(const QString& path) {
    QByteArray bytes;
    if (!ReadLabelFile(path, bytes)) {
        Error(QStringLiteral("标签读取失败"));
        return false;
    }
    // Kept absolute (a relative path would name another file once the working folder changes)
    // and naming the file just read, also when a ".." follows a linked folder.
    const QString opened = PathAsOpened(path);
    // A label outside the user library gets an empty file path. Saving then goes through the save
    // dialog instead of writing back, and PrintLabel refuses until it is saved. labelPath_ still
    // records the opened path.
    const QString keptPath = IsPathBelow(opened, GetUserLabelsDir()) ? opened : QString();
    canvas_->ClearDocument();
    const ZLFStatus status =
        DecodeZLFLabel(bytes.constData(), static_cast<size_t>(bytes.size()), &canvas_->paper,
                       canvas_->elements, canvas_->pictureList, canvas_->pathList, true);
    // On a decode failure the canvas is already cleared and the name is unchanged.
    if (status != ZLFStatus::Ok) {
        Error(ZLFStatusText(status));
        return false;
    }
    canvas_->ResetView();
    canvas_->SetFilePath(keptPath);
    canvas_->PushUndo(1);
    canvas_->MarkSaved();
    canvas_->NotifySelectionChanged();
    const QString fileName = QFileInfo(path).fileName();
    // Only the last extension is cut: "a.b.zlf" becomes "a.b", and a name without a dot is kept
    // whole.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    setName(dot < 0 ? fileName : fileName.left(dot));
    canvas_->visible = true;
    lastSaveTick_ = Clock().Tick();
    labelPath_ = opened;
    return true;
}

bool CQVRStandardDoc::CanCloseDocument() {
    if (!IsModified())
        return true;
    switch (Prompt().Message(QStringLiteral("设计器中的标签已改变，是否保存更改？"),
                             UserPrompt::Buttons::YesNo, UserPrompt::Icon::Question)) {
    case UserPrompt::Answer::Yes:
        // SaveLabel returns false when its dialog is cancelled or the write fails, so the label
        // stays open in those cases.
        return SaveLabel();
    case UserPrompt::Answer::No:
        return true;
    default:
        // Esc or the box's close: the label stays open, as after a failed save.
        return false;
    }
}

bool CQVRStandardDoc::SaveLabel() {
    QByteArray bytes;
    // With a known path the label is written in place. Otherwise the dialog picks a category and
    // name.
    if (!canvas_->filePath.isEmpty()) {
        if (!encode(bytes)) {
            Error(QStringLiteral("保存失败：ZLF编码失败！"));
            return false;
        }
        if (!WriteFileReplacing(canvas_->filePath, bytes)) {
            Error(QStringLiteral("保存失败：写入文件出错！"));
            return false;
        }
        canvas_->MarkSaved();
        ShowStatusMessage(QStringLiteral("保存成功！"));
        lastSaveTick_ = Clock().Tick();
        return true;
    }

    const std::optional<SaveLabelChoice> choice =
        SaveLabelDialog().Run(QStringLiteral("新建标签"), &view_);
    if (!choice)
        return false;
    const QFileInfo category(choice->categoryFolder);
    if (!category.isDir() && !QDir().mkpath(choice->categoryFolder)) {
        Error(QStringLiteral("保存失败：创建类别路径不存在！"));
        return false;
    }
    const QString oldId = canvas_->paper.labelId;
    // The new copy gets a fresh label id. The old id is restored on every failure, so the canvas
    // keeps its id unless the file is written.
    CreateGuidString(canvas_->paper.labelId);
    if (!encode(bytes)) {
        canvas_->paper.labelId = oldId;
        Error(QStringLiteral("保存失败：ZLF编码失败！"));
        return false;
    }
    if (!WriteFileReplacing(choice->path, bytes)) {
        canvas_->paper.labelId = oldId;
        Error(QStringLiteral("保存失败：写入文件出错！"));
        return false;
    }
    canvas_->SetFilePath(choice->path);
    canvas_->MarkSaved();
    Frame().RefreshUserLabels();
    ShowStatusMessage(QStringLiteral("保存成功！"));
    Frame().AddRecentFile(choice->path);
    setName(choice->name);
    lastSaveTick_ = Clock().Tick();
    labelPath_ = choice->path;
    return true;
}

// Writes an independent copy: the file path, name, modified state and save tick of this document
// stay as they were.
void CQVRStandardDoc::SaveLabelAs() {
    QByteArray bytes;
    if (!encode(bytes)) {
        Error(QStringLiteral("标签ZLF编码失败！"));
        return;
    }
    const QString path =
        PickSaveFile(&view_, QStringLiteral("另存为"), QStringLiteral("Lumetta文件 (*.zlf)"),
                     QStringLiteral("%1.zlf").arg(name_), QStringLiteral("zlf"));
    if (path.isEmpty())
        return;
    // That label's own save would later put its contents back over the copy.
    if (Frame().IsOpenInOtherLabel(&view_, path)) {
        Error(QStringLiteral("该标签已在设计器中打开，不能覆盖！"));
        return;
    }
    if (!WriteFileReplacing(path, bytes))
        Error(QStringLiteral("保存出错"));
}

// kind and the file path travel with the encoded bytes. The path may be empty for a label that has
// never been saved.
bool CQVRStandardDoc::PackPrintJob(PrintJobRecord& job) {
    QByteArray bytes;
    if (!encode(bytes))
        return false;
    job.labelBytes = bytes;
    job.kind = 1;
    job.labelPath = canvas_->filePath;
    return true;
}

void CQVRStandardDoc::RunPrintDialog(const PrintJobRecord& job) {
    PrintDialog().Run(job, nullptr);
}

void CQVRStandardDoc::PrintLabel() {
    if (canvas_->filePath.isEmpty()) {
        Error(QStringLiteral("请先保存标签！"));
        return;
    }
    PrintJobRecord job;
    if (!PackPrintJob(job))
        return;
    canvas_->BuildSamplePrintData(job.printData);
    RunPrintDialog(job);
}

void CQVRStandardDoc::ProofPrint() {
    const UIBaseCanvas& canvas = *canvas_;
    // The lambda holds the canvas by reference. This is valid because the wizard runs modally
    // within this call.
    auto render = [&canvas](QByteArray& png) {
        std::vector<char> bytes;
        if (!canvas.RenderToImage(bytes))
            return false;
        png = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
        return true;
    };
    CPrintWizard wizard(1, name_, canvas, render, 1, &view_);
    if (wizard.exec() == QDialog::Accepted)
        ShowStatusMessage(QStringLiteral("打印成功！"));
}

void CQVRStandardDoc::QuickInput(const QuickEntryHost& host) {
    DataBindingList bound;
    canvas_->CollectDataBindings(bound);
    // Without any data bindings the quick-entry form is not opened.
    if (bound.empty()) {
        Error(QStringLiteral("当前标签没有定义数据源，无法执行快速录入！"));
        return;
    }
    QString names;
    canvas_->GetBoundFieldNamesJson(names);
    QuickEntry().ShowQuickInputTool(host, canvas_->filePath, name_, names);
}

bool CQVRStandardDoc::AutoSave() {
    const uint32_t now = Clock().Tick();
    // Unsigned subtraction survives a wrap of the tick counter. For example, last 4294967000 and
    // now 200 give an elapsed value of 496.
    const uint32_t elapsed = now - lastSaveTick_;
    // An elapsed time equal to the interval does not save yet. Labels without a file path are
    // never auto-saved.
    if (static_cast<int64_t>(elapsed) <= AutoSaveSettings().IntervalMs() ||
        canvas_->filePath.isEmpty())
        return false;
    // The tick advances before the save, so a failed save is retried only after another full
    // interval.
    lastSaveTick_ = now;
    QByteArray bytes;
    if (!encode(bytes)) {
        ShowStatusMessage(QStringLiteral("自动保存失败：ZLF编码失败！"));
        return false;
    }
    if (!WriteFileReplacing(canvas_->filePath, bytes)) {
        ShowStatusMessage(QStringLiteral("自动保存失败：写入文件出错！"));
        return false;
    }
    canvas_->MarkSaved();
    ShowStatusMessage(QStringLiteral("自动保存成功！"));
    return true;
}

void CQVRStandardDoc::SelectElementById(int id) {
    const auto it = canvas_->elements.find(id);
    // An unknown id leaves the selection as it was, but the notification still fires.
    if (it != canvas_->elements.end())
        canvas_->SelectOnly(it->second.get());
    // Through the selection listener, so the counters and the command states follow too.
    canvas_->NotifySelectionChanged();
}

void CQVRStandardDoc::UpdateLabelPath(const QString& oldPath, const QString& newPath) {
    // The old path is gone by now: its key keeps the missing part as written.
    const QString current = LabelFileKey(canvas_->filePath);
    const QString old = LabelFileKey(oldPath);
    if (current.isEmpty() || !IsSameOrBelow(current, old))
        return;
    const QString updated = newPath + current.mid(old.size());
    const QFileInfo info(updated);
    // The rebuilt path must exist and be a file, or the document keeps its old path.
    if (!info.exists() || info.isDir())
        return;
    const QString fileName = info.fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    canvas_->SetFilePath(updated);
    labelPath_ = updated;
    // Here a leading dot is kept: ".zlf" stays ".zlf", unlike the dot check in OnOpenDocument.
    setName(dot > 0 ? fileName.left(dot) : fileName);
}

void CQVRStandardDoc::OnMouseMove(UIControl*, const QPoint& pt) {
    QPoint units;
    canvas_->ClientPointToUnits(units, pt - canvas_->DesignAreaOrigin());
    Frame().ShowCoordinates(
        QString::asprintf("坐标：[%.2f, %.2f]", units.x() / 100.0, units.y() / 100.0));
}

void CQVRStandardDoc::OnCheckIndexChanged(UIControl*, int index) {
    canvas_->SetTool(index);
}

void CQVRStandardDoc::OnSelectItemsChanged(UIBaseCanvas*, int) {
    // The counters are rebuilt from scratch on every selection change. kElements counts the whole
    // label, while the others count only the selection.
    counters_.fill(0);
    counters_[kElements] = static_cast<int>(canvas_->elements.size());
    for (const auto& [number, element] : canvas_->selectionMap) {
        switch (element->GetKind()) {
        case ElementKind::Line:
            ++counters_[kLines];
            // kLineStyled counts lines, boxes, ellipses, diamonds, tables and paths. kTexts counts
            // both text kinds.
            ++counters_[kLineStyled];
            break;
        case ElementKind::Box:
            ++counters_[kBoxes];
            ++counters_[kLineStyled];
            break;
        case ElementKind::Ellipse:
            ++counters_[kEllipses];
            ++counters_[kLineStyled];
            break;
        case ElementKind::Diamond:
            ++counters_[kDiamonds];
            ++counters_[kLineStyled];
            break;
        case ElementKind::Table:
            ++counters_[kTables];
            ++counters_[kLineStyled];
            break;
        case ElementKind::Image:
            ++counters_[kImages];
            break;
        case ElementKind::MultiLineText:
            ++counters_[kMultilineTexts];
            ++counters_[kTexts];
            break;
        case ElementKind::SingleLineText:
            ++counters_[kTexts];
            break;
        case ElementKind::Barcode:
            ++counters_[kBarcodes];
            break;
        case ElementKind::Barcode2D:
            ++counters_[kCodes2D];
            break;
        case ElementKind::Path:
            ++counters_[kPaths];
            ++counters_[kLineStyled];
            break;
        case ElementKind::WordArt:
            ++counters_[kWordArts];
            break;
        default:
            break;
        }
        // Every selected element adds to kSelected, including kinds no case handles.
        ++counters_[kSelected];
    }
    // The properties pane follows each selection change.
    OnPropetiesChanged(canvas_);
}

void CQVRStandardDoc::OnPropetiesChanged(UIBaseCanvas*) {
    Frame().ShowProperties(*canvas_);
}

void CQVRStandardDoc::OnDataSourceChanged(UIBaseCanvas*) {
    // The bindings are gathered into the shared client data before the field pane reads them.
    canvas_->CollectDataBindings(ClientData().bindings());
    Frame().RefreshFieldPane();
}

} // namespace vantrix
