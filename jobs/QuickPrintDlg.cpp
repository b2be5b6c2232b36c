/*
 * Builds and drives the quick-print preview dialog. One host widget carries a drawn tree of
 * panels, labels, image buttons, check boxes and up-downs, with the print list docked beside the
 * options panel. exec runs OnInitDialog once; it reads the saved options, loads the job's label
 * into the list, then loads print data either from the query scheme dialog or from the job.
 * Clicks, check changes, value changes and double clicks come back through the listener
 * interfaces, and while a run is on all of them are ignored except 取消. Every dialog it opens goes
 * through the injected QuickPrintDialogs, and WidgetQuickPrintDialogs opens the real ones.
 */
#include "jobs/QuickPrintDlg.h"

#include "canvas/ui/UIControls.h"
#include "canvas/ui/UIHostWidget.h"
#include "data/CDataDlg.h"
#include "data/QuerySchemeDlg.h"
#include "data/RowFormDlgs.h"
#include "jobs/PrintSetting.h"
#include "jobs/SettingsFile.h"
#include "jobs/UIBasePrint.h"
#include "model/IniFile.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <exception>

namespace vantrix {

// ---- The real dialogs ----

std::optional<std::string> WidgetQuickPrintDialogs::RunSolution(const QString& solutionPath) {
    // Rows are returned only when the dialog was accepted and also produced a result; a cancel or
    // an empty result both give nullopt.
    CSolutionDlg dlg(solutionPath);
    if (dlg.exec() == QDialog::Accepted && dlg.Result())
        return dlg.Result()->toStdString();
    return std::nullopt;
}

std::optional<std::string> WidgetQuickPrintDialogs::RunDataSource(const QStringList& fieldNames) {
    // The entered or imported text is returned as it stands; its format is only checked later,
    // when the caller passes it to LoadPrintData.
    CDataDlg dlg(fieldNames);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.resultText;
}

bool WidgetQuickPrintDialogs::RunRowForm(FieldTexts& values) {
    // The form edits a copy, and `values` is written back only after OK, so a cancel leaves the
    // caller's texts untouched.
    CDataFormDlg dlg;
    dlg.values = values;
    if (dlg.exec() != QDialog::Accepted)
        return false;
    values = dlg.values;
    return true;
}

bool WidgetQuickPrintDialogs::RunRowList(std::vector<FieldTexts>& rows) {
    // As with the row form, the caller's rows change only after OK.
    CDataListDlg dlg;
    dlg.rows = rows;
    if (dlg.exec() != QDialog::Accepted)
        return false;
    rows = dlg.rows;
    return true;
}

std::optional<QString> WidgetQuickPrintDialogs::RunPortSetting(const QString& currentPort) {
    // Only an accepted dialog yields a port; otherwise the caller keeps the current one.
    CPrintSetting dialog(1, currentPort);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.portName();
}

// ---- The dialog ----

namespace {

// Grey used for every caption in the options panel.
constexpr ColorRef kOptionText = MakeColorRef(100, 100, 100);

// Depth-first search, parent before children. It returns the first control carrying the id, so
// with duplicate ids the earliest in that order wins. A null root or no match gives null.
UIControl* FindById(UIControl* control, int id) {
    if (!control)
        return nullptr;
    if (control->id == id)
        return control;
    for (UIControl* child : control->children)
        if (UIControl* found = FindById(child, id))
            return found;
    return nullptr;
}

} // namespace

// The parent argument is not used, and the dialog is made without a parent. When no dialogs are
// injected, the dialog makes and owns the real ones.
CQVRPreviewStandard::CQVRPreviewStandard(PrintJobRecord* job, QWidget*, QuickPrintDialogs* dialogs)
    : QDialog(nullptr), job(job), host_(new UIHostWidget(this)), dialogs_(dialogs),
      sender_(std::make_unique<PrintSender>()) {
    if (!dialogs_) {
        ownDialogs_ = std::make_unique<WidgetQuickPrintDialogs>();
        dialogs_ = ownDialogs_.get();
    }
    setObjectName(QStringLiteral("503"));
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    host_->setObjectName(QStringLiteral("host"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(host_);
    resize(1000, 680);

    // The root starts disabled and stays so until OnInitDialog loads a label; buildControls needs
    // it in place because it adds everything under Root().
    auto root = std::make_unique<UIControl>(&host_->Manager());
    root->SetEnabled(false);
    host_->SetRoot(std::move(root));
    buildControls();
    Root()->Layout();
    // On application quit, quitting_ is set and any run in progress is stopped, so the run's waits
    // end instead of holding up the exit.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        quitting_ = true;
        if (running_)
            StopRun();
    });
    host_->installEventFilter(this);
    // Focus goes to the host so that key presses, Esc among them, reach the event filter from the
    // start.
    host_->setFocus();
}

bool CQVRPreviewStandard::eventFilter(QObject* watched, QEvent* event) {
    // The host takes every key for the drawn controls; Esc still closes the dialog, also
    // while the controls are disabled.
    if (watched == host_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

CQVRPreviewStandard::~CQVRPreviewStandard() = default;

UIControl* CQVRPreviewStandard::Root() const {
    return host_->Root();
}

// Searches the whole tree from the root on every call.
UIControl* CQVRPreviewStandard::FindControl(int id) const {
    return FindById(Root(), id);
}

QString CQVRPreviewStandard::StatusText() const {
    return statusLabel->GetText();
}
QString CQVRPreviewStandard::TotalText() const {
    return totalLabel->GetText();
}
QString CQVRPreviewStandard::PortText() const {
    return portLabel->GetText();
}

// Each factory lambda below creates one control with the host's manager, sets its geometry and
// fields, and adds it under the given parent.
void CQVRPreviewStandard::buildControls() {
    UIManager* m = &host_->Manager();
    UIControl* root = Root();
    auto panel = [m](UIControl* parent, int w, int h, int dock, ColorRef back, Spacing margin) {
        auto* c = new UIControl(m);
        c->width = w;
        c->height = h;
        c->dock = dock;
        c->backColor = back;
        c->margin = margin;
        parent->AddChild(c);
        return c;
    };
    auto label = [m](UIControl* parent, int x, int y, int w, const QString& text, ColorRef color,
                     bool small) {
        auto* l = new UILabel(m);
        l->x = x;
        l->y = y;
        l->width = w;
        // Small labels are 16 high with a font height of 12; normal labels are 22 high with the
        // default font.
        l->height = small ? 16 : 22;
        l->textColor = color;
        if (small)
            l->textFont.lfHeight = 12;
        l->text = text;
        parent->AddChild(l);
        return l;
    };
    // Every button reports its clicks to this dialog, and OnClick dispatches on the id given here.
    // Only the states listed get an image.
    auto button = [m, this](UIControl* parent, int id, int x, int y, int w,
                            std::initializer_list<std::pair<int, unsigned>> images) {
        auto* b = new UIImageButton(m);
        b->id = id;
        b->x = x;
        b->y = y;
        b->width = w;
        b->height = 27;
        for (const auto& [state, bitmap] : images)
            b->SetStateImage(state, bitmap);
        b->clickListener = this;
        parent->AddChild(b);
        return b;
    };
    auto checkBox = [m](UIControl* parent, int x, int y) {
        auto* c = new UICheckBox(m);
        c->x = x;
        c->y = y;
        c->width = 21;
        c->height = 21;
        // The same pair of images is used for every check box. Only printDefaultBox is later given
        // a check listener.
        c->SetStateImage(UIImageButton::kNormal, 13435);
        c->SetStateImage(UIImageButton::kChecked, 13434);
        parent->AddChild(c);
        return c;
    };
    auto upDown = [m](UIControl* parent, int x, int y, int minimum, int maximum) {
        auto* u = new UINumericUpDown(m);
        u->x = x;
        u->y = y;
        u->width = 78;
        u->height = 30;
        u->minimum = minimum;
        u->maximum = maximum;
        // Both up-downs start at 1, whatever their range; OnInitDialog then overwrites the
        // interval with the saved value.
        u->value = 1;
        parent->AddChild(u);
        return u;
    };
    constexpr int kPressed = UIImageButton::kPressed, kNormal = UIImageButton::kNormal,
                  kDisabled = UIImageButton::kDisabled;

    UIControl* left = panel(root, 300, 500, 1, MakeColorRef(225, 225, 225), {});
    UIControl* top = panel(left, 300, 120, 2, MakeColorRef(246, 246, 246), {1, 0, 1, 1});
    label(top, 20, 18, 140, QStringLiteral("打印"), 0, false);
    totalLabel = label(top, 20, 46, 150, QStringLiteral("总计：未知"), 0, true);
    // The filter, data source, batch edit and unique-key controls start hidden. OnInitDialog shows
    // each one only when the job or the loaded label calls for it.
    filterButton = button(top, kFilterDataSet, 180, 20, 110, {{kNormal, 13484}, {kPressed, 13485}});
    filterButton->visible = false;
    dataSourceButton =
        button(top, kSetDataSource, 180, 50, 110, {{kNormal, 13449}, {kPressed, 13450}});
    dataSourceButton->visible = false;
    batchEditButton = button(top, kBatchEdit, 20, 80, 110, {{kNormal, 13494}, {kPressed, 13495}});
    batchEditButton->visible = false;
    printButton =
        button(top, kPrint, 180, 80, 50, {{kNormal, 13387}, {kPressed, 13388}, {kDisabled, 13386}});
    // Print stays disabled until LoadPrintData yields at least one page.
    printButton->SetEnabled(false);
    cancelButton = button(top, kCancel, 240, 80, 50, {{kNormal, 13377}, {kPressed, 13378}});

    UIControl* bottom = panel(left, 300, 38, 4, MakeColorRef(246, 246, 246), {1, 1, 1, 0});
    statusLabel = label(bottom, 10, 10, 285, QString(), MakeColorRef(17, 85, 204), true);

    UIControl* options = panel(left, 300, 300, 5, MakeColorRef(251, 251, 251), {});
    // Kept so that setRunning can disable the whole options panel in one call.
    optionsBox = options;
    label(options, 20, 20, 90, QStringLiteral("目标打印端口"), kOptionText, true);
    portLabel = label(options, 110, 20, 185, QString(), kOptionText, true);
    button(options, kChangePort, 110, 50, 57, {{kNormal, 13392}, {kPressed, 13393}});
    label(options, 20, 108, 85, QStringLiteral("打印间隔(秒)"), kOptionText, true);
    interval = upDown(options, 105, 100, 0, 10);
    label(options, 190, 108, 80, QStringLiteral("(0-10)"), kOptionText, true);
    label(options, 20, 158, 85, QStringLiteral("打印份数"), kOptionText, true);
    copies = upDown(options, 105, 150, 1, 1000);
    // Only the copies up-down reports its changes; the interval is not listened to.
    copies->valueListener = this;
    label(options, 190, 158, 80, QStringLiteral("(1-1000)"), kOptionText, true);
    label(options, 20, 205, 85, QStringLiteral("打印选项"), kOptionText, true);
    printDefaultBox = checkBox(options, 105, 200);
    printDefaultBox->checkListener = this;
    label(options, 130, 205, 165, QStringLiteral("数据源为空时打印默认值"), kOptionText, true);
    autoCloseBox = checkBox(options, 105, 230);
    label(options, 130, 235, 165, QStringLiteral("打印后自动关闭"), kOptionText, true);
    uniqueKeyBox = checkBox(options, 105, 260);
    uniqueKeyBox->visible = false;
    uniqueKeyLabel =
        label(options, 130, 265, 165, QStringLiteral("关键词重复不打印"), kOptionText, true);
    uniqueKeyLabel->visible = false;

    list = new UIBasePrint(m);
    list->dock = 5;
    list->itemListener = this;
    root->AddChild(list);
}

void CQVRPreviewStandard::setStatus(const QString& text) {
    statusLabel->SetText(text);
}

void CQVRPreviewStandard::setTotal(int64_t count) {
    // For example, setTotal(3) shows 总计：3 张标签.
    totalLabel->SetText(QStringLiteral("总计：%1 张标签").arg(count));
}

void CQVRPreviewStandard::repaintList() {
    list->Invalidate();
}

int CQVRPreviewStandard::exec() {
    // OnInitDialog runs only on the first exec, and not at all if a test has already called it.
    if (!initialized_)
        OnInitDialog();
    return QDialog::exec();
}

void CQVRPreviewStandard::OnInitDialog() {
    initialized_ = true;
    setWindowState(windowState() | Qt::WindowMaximized);
    UIControl* root = Root();
    root->SetEnabled(false);

    // Saved flags are OR-ed into each box's state, which keeps its other state bits.
    const SettingsFile settings;
    portLabel->SetText(settings.PrintPort());
    interval->value = settings.PrintInterval();
    if (settings.AutoClose())
        autoCloseBox->state |= UIImageButton::kChecked;
    if (settings.PrintDefaultValue()) {
        printDefaultBox->state |= UIImageButton::kChecked;
        // The list is switched to default values directly, alongside checking the box.
        list->SetPrintDefaultValues(true);
    }
    if (settings.UniqueKey())
        uniqueKeyBox->state |= UIImageButton::kChecked;

    // The data source button appears for any job whose kind is not 0.
    if (job && job->kind != 0)
        dataSourceButton->visible = true;

    if (job && !job->labelBytes.isEmpty()) {
        // Any non-zero result from LoadLabel counts as a failed load. That leaves the root
        // disabled, so no command can be used.
        if (list->LoadLabel(
                0, job->labelBytes.constData(),
                static_cast<int>(std::min<qsizetype>(job->labelBytes.size(), INT32_MAX))) != 0) {
            setStatus(QStringLiteral("载入标签文件失败！"));
        } else {
            // Batch edit and the unique-key option appear only when the label has editable fields
            // or key fields.
            batchEditButton->visible = !list->editableFields.isEmpty();
            uniqueKeyBox->visible = !list->keyFields.isEmpty();
            uniqueKeyLabel->visible = uniqueKeyBox->visible;
            setStatus(QStringLiteral("载入标签文件成功！"));
            root->SetEnabled(true);
            QString solutionPath;
            std::optional<std::string> rows;
            // When a solution file exists for the label id, the filter button is shown and the
            // query scheme dialog runs at once. Its rows take precedence; the job's own print data
            // is used only when that dialog is cancelled or there is no solution file.
            if (GetSolutionIniPath(list->paper.labelId, solutionPath)) {
                filterButton->visible = true;
                rows = dialogs_->RunSolution(solutionPath);
            }
            if (rows)
                LoadPrintData(*rows);
            else if (!job->printData.empty())
                LoadPrintData(job->printData);
        }
    }
    // The layout is redone because the visibility of controls may have changed above.
    root->Layout();
    host_->update();
}

int CQVRPreviewStandard::LoadPrintData(const std::string& json) {
    // Print is disabled first and re-enabled only on success, so a failed load leaves it off even
    // when earlier data had loaded.
    printButton->SetEnabled(false);
    try {
        Json::Value records;
        std::string error;
        // A parse failure returns before the list is touched, so the pages already loaded stay.
        if (!ParsePrintData(json, records, error)) {
            setStatus(QStringLiteral("打印数据格式不正确！"));
            return -1;
        }
        list->ClearPages();
        std::vector<PrintDataPage> pages;
        // Records are grouped into pages using the paper's columns and rows, replacing the old
        // pages. Any exception from parsing or grouping becomes a status message and -1.
        GroupPrintRecords(records, list->paper.columns, list->paper.rows, pages);
        list->AppendPages(std::move(pages));
        if (!list->pages.empty()) {
            setTotal(list->ItemCount());
            list->Layout();
            printButton->SetEnabled(true);
            setStatus(QStringLiteral("打印数据加载成功！"));
            return 0;
        }
        // Data that parses but yields no page leaves the list cleared, with a total of 0.
        setTotal(0);
        list->Layout();
        setStatus(QStringLiteral("打印数据不能为空！"));
        return -1;
    } catch (const std::exception&) {
        setStatus(QStringLiteral("打印数据加载异常！"));
        return -1;
    }
}

void CQVRPreviewStandard::runFilterDataSet() {
    QString solutionPath;
    // Without a solution file this does nothing, and a cancelled scheme dialog keeps the current
    // data.
    if (!GetSolutionIniPath(list->paper.labelId, solutionPath))
        return;
    if (std::optional<std::string> rows = dialogs_->RunSolution(solutionPath))
        LoadPrintData(*rows);
}

void CQVRPreviewStandard::reject() {
    // A close during a run stops it; the run then ends and closes the dialog.
    if (running_) {
        // closeRequested_ records that the dialog should close once the stopped run ends.
        closeRequested_ = true;
        StopRun();
        return;
    }
    QDialog::reject();
}

void CQVRPreviewStandard::setRunning(bool on) {
    running_ = on;
    // The print button's enabled state is saved when a run starts and restored when it ends, so a
    // button that was off before the run stays off.
    if (on)
        printWasEnabled_ = printButton->enabled;
    for (UIControl* c :
         {static_cast<UIControl*>(batchEditButton), static_cast<UIControl*>(filterButton),
          static_cast<UIControl*>(dataSourceButton), optionsBox})
        c->SetEnabled(!on);
    printButton->SetEnabled(on ? false : printWasEnabled_);
    // The root itself stays enabled because 取消 is not in the list above and must remain clickable
    // during a run.
    Root()->SetEnabled(true);
}

void CQVRPreviewStandard::OnClick(UIControl* sender) {
    // During a run only 取消 acts. It stops the run without closing the dialog, unlike 取消 outside a
    // run, which calls reject.
    if (running_) {
        if (sender->id == kCancel)
            StopRun();
        return;
    }
    switch (sender->id) {
    case kBatchEdit: {
        std::vector<FieldTexts> rows = list->FillRows();
        // The list is repainted only when the dialog was accepted and the list also accepted the
        // edited rows.
        if (dialogs_->RunRowList(rows) && list->ApplyRows(rows))
            repaintList();
        break;
    }
    case kFilterDataSet:
        runFilterDataSet();
        break;
    case kSetDataSource:
        if (std::optional<std::string> rows = dialogs_->RunDataSource(list->CollectFieldNames()))
            LoadPrintData(*rows);
        break;
    case kPrint:
        Print();
        break;
    case kCancel:
        reject();
        break;
    case kChangePort:
        // Only the label changes here; nothing in this handler saves the port.
        if (std::optional<QString> port = dialogs_->RunPortSetting(portLabel->GetText()))
            portLabel->SetText(*port);
        break;
    default:
        break;
    }
}

void CQVRPreviewStandard::OnCheckChanged(UIControl*, bool checked) {
    if (running_)
        return;
    list->SetPrintDefaultValues(checked);
}

void CQVRPreviewStandard::OnValueChanged(UIControl*, int value) {
    if (running_)
        return;
    // Values of 0 or below leave list->copies as it is, but the total is still recomputed and the
    // list laid out again. For example, a value of 5 sets five copies before the total is
    // recomputed.
    if (value > 0)
        list->copies = value;
    setTotal(list->ItemCount());
    list->Layout();
}

void CQVRPreviewStandard::OnDataItemDbClick(UIControl*, int item) {
    if (running_)
        return;
    FieldTexts fields = list->FillItemFields(item);
    // Double-clicking an item edits that one record's fields, and the list is repainted only when
    // the form is accepted and the list takes the texts.
    if (dialogs_->RunRowForm(fields) && list->ApplyItemFields(item, fields))
        repaintList();
}

} // namespace vantrix
