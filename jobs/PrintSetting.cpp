/*
 * Builds the print settings dialog and its printer page. The dialog makes the page, hands it the
 * spooler wait line, and asks for the printer list only once it first shows. The page lists the
 * installed printers with the current port selected and holds the two options, read from the
 * settings file when the page is built. OK stores the selected printer and both options back to
 * that file.
 */
#include "jobs/PrintSetting.h"

#include "canvas/UserPrompt.h"
#include "data/DbWaitLine.h"
#include "jobs/DialogButtons.h"
#include "jobs/SettingsFile.h"
#include "jobs/SpoolerWait.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vantrix {

CPrintSettingDevice::CPrintSettingDevice(const QString& currentPort, QWidget* parent)
    : QWidget(parent), currentPort_(currentPort) {
    setObjectName(QStringLiteral("13012page"));
    auto* layout = new QVBoxLayout(this);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("13012"));
    list_->setRootIsDecorated(false);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHeaderLabels(
        {QStringLiteral("打印机"), QStringLiteral("类型"), QStringLiteral("状态")});
    list_->setColumnWidth(0, 180);
    list_->setColumnWidth(1, 100);
    list_->setColumnWidth(2, 100);
    list_->setAlternatingRowColors(true);
    layout->addWidget(list_, 1);
    note_ = MakePrinterListNote(this);
    layout->addWidget(note_);

    auto* options = new QHBoxLayout;
    autoAdaptive_ = new QCheckBox(QStringLiteral("自适应纸张大小"), this);
    autoAdaptive_->setObjectName(QStringLiteral("13014"));
    singleColor_ = new QCheckBox(QStringLiteral("转为黑白图打印"), this);
    singleColor_->setObjectName(QStringLiteral("15044"));
    options->addWidget(autoAdaptive_);
    options->addWidget(singleColor_);
    options->addStretch(1);
    auto* refresh = new QPushButton(QStringLiteral("刷新列表"), this);
    refresh->setObjectName(QStringLiteral("13015"));
    refresh->setAutoDefault(false);
    auto* properties = new QPushButton(QStringLiteral("打印机属性"), this);
    properties->setObjectName(QStringLiteral("13013"));
    properties->setAutoDefault(false);
    properties->setToolTip(QStringLiteral("在浏览器中打开该打印机的 CUPS 网页"));
    options->addWidget(refresh);
    options->addWidget(properties);
    layout->addLayout(options);
    // Refresh asks the spooler again and replaces every row.
    connect(refresh, &QPushButton::clicked, this, [this] { FillList(); });
    connect(properties, &QPushButton::clicked, this, [this] { OpenPrinterProperties(); });

    // The list is asked for once the dialog shows, behind its wait line.
    const SettingsFile settings;
    autoAdaptive_->setChecked(settings.AutoAdaptive());
    singleColor_->setChecked(settings.SingleColor());
}

void CPrintSettingDevice::FillList() {
    list_->clear();
    // Listed reads false while the ask runs and true once it ends, whatever it returned, so an
    // empty answer still counts as listed.
    listed_ = false;
    const QStringList names = AskInstalledPrinters(wait_, note_);
    listed_ = true;
    for (const QString& name : names) {
        // 启用 marks only a name equal to the current port with case included, while the row to
        // select below is matched ignoring case.
        const bool current = name == currentPort_;
        auto* item =
            new QTreeWidgetItem(list_, {name, QStringLiteral("LOCAL"),
                                        current ? QStringLiteral("启用") : QStringLiteral("禁用")});
        if (name.compare(currentPort_, Qt::CaseInsensitive) == 0) {
            list_->setCurrentItem(item);
            item->setSelected(true);
        }
    }
}

QString CPrintSettingDevice::ListNote() const {
    // isVisibleTo(this) looks only at the note's visibility within the page, so the text is
    // returned even before the dialog shows. A hidden note gives an empty string.
    return note_->isVisibleTo(this) ? note_->text() : QString();
}

QString CPrintSettingDevice::SelectedPrinter() const {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    // The list allows at most one selection, so the first selected row is the chosen one.
    return selected.isEmpty() ? QString() : selected.first()->text(0);
}

bool CPrintSettingDevice::AutoAdaptive() const {
    return autoAdaptive_->isChecked();
}

bool CPrintSettingDevice::SingleColor() const {
    return singleColor_->isChecked();
}

void CPrintSettingDevice::OpenPrinterProperties() {
    // The name is cut to at most 259 characters; with no selection, nothing opens.
    const QString name = SelectedPrinter().left(259);
    if (!name.isEmpty())
        QDesktopServices::openUrl(PrinterWebPage(name));
}

CPrintSetting::CPrintSetting(int useSwitch, const QString& currentPort, QWidget* parent)
    : QDialog(parent), portName_(currentPort) {
    (void)useSwitch;
    setObjectName(QStringLiteral("13374"));
    setWindowTitle(QStringLiteral("打印设置-请选择一个目标端口或打印机"));
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("13208"));
    page_ = new CPrintSettingDevice(currentPort, tabs_);
    tabs_->addTab(page_, QStringLiteral("打印机"));
    layout->addWidget(tabs_, 1);
    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    wait_ = MakeSpoolerWaitLine(this, buttons);
    // The page needs the wait line before its first FillList, which runs after this constructor,
    // once the dialog shows.
    page_->SetWait(wait_);
    layout->addWidget(wait_);
    layout->addWidget(buttons);
    resize(460, 340);
    // The page is a child of the dialog's tabs, so the captured pointer lives as long as the
    // dialog.
    AskWhenFirstShown(this, [page = page_] { page->FillList(); });
}

bool CPrintSetting::Listed() const {
    return page_->Listed();
}

void CPrintSetting::reject() {
    // A true return means a running spooler wait was stopped; the dialog then stays open.
    if (!wait_->RejectStopsWait())
        QDialog::reject();
}

void CPrintSetting::accept() {
    const QString name = page_->SelectedPrinter();
    // With nothing selected, OK prompts, writes nothing and leaves the dialog open.
    if (name.isEmpty()) {
        Prompt().Message(QStringLiteral("请选择一个打印机！"));
        return;
    }
    portName_ = name;
    // The printer and both options are written together; portName_ is set first so it reads the
    // choice after Accepted.
    SettingsFile().WriteLocalPrinter(name, page_->AutoAdaptive(), page_->SingleColor());
    QDialog::accept();
}

} // namespace vantrix
