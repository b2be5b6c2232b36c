/*
 * Shows the proof print dialog and sends the current label to a printer port, a file or a PNG
 * image. The constructor reads the last port, target type and close-after choice from the settings
 * file; accept saves the type and close choice, then dispatches. For a port, the label is encoded
 * once, loaded into the print context, and each copy is sent as its own job through PrintSender,
 * with a one-second pause between copies. Every context call goes through RunOnContext, which
 * turns a failed or uncertain send into a prompt, and reject during port sends stops them rather
 * than closing.
 */
#include "jobs/PrintWizard.h"

#include "canvas/UIBaseCanvas.h"
#include "canvas/UserPrompt.h"
#include "jobs/PrintSetting.h"
#include "jobs/SettingsFile.h"
#include "model/FileWriting.h"
#include "model/JsonWriter.h"
#include "model/LabelFile.h"
#include "print/PrintJob.h"
#include "print/ZLFContext.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace vantrix {

// Builds sample data with one empty record per label of a multi-label sheet. A sheet of one label
// gives an empty string, which callers pass as a null pointer. For example, 3 columns and 2 rows
// give an array of 6 empty objects, and 0 columns with 2 rows counts as 1 × 2 = 2. The product is
// taken in 64 bits so large counts do not overflow int.
std::string ProofSampleData(const DPaper& paper) {
    if (paper.columns <= 1 && paper.rows <= 1)
        return {};
    const int64_t count =
        static_cast<int64_t>(std::max(paper.columns, 1)) * std::max(paper.rows, 1);
    PrintDataPage sheet;
    sheet.data = Json::Value(Json::arrayValue);
    for (int64_t i = 0; i < count; ++i)
        sheet.data.append(Json::Value(Json::objectValue));
    return PageText(sheet);
}

CPrintWizard::CPrintWizard(int settingsFlag, const QString& title, const UIBaseCanvas& canvas,
                           ImageRenderer renderer, int copies, QWidget* parent)
    : CPrintWizard(settingsFlag, title, canvas.paper, canvas.elements, std::move(renderer), copies,
                   parent) {}

CPrintWizard::CPrintWizard(int settingsFlag, const QString& title, const DPaper& paper,
                           const ElementMap& elements, ImageRenderer renderer, int copies,
                           QWidget* parent)
    : QDialog(parent), settingsFlag_(settingsFlag), title_(title), paper_(paper),
      elements_(elements), renderer_(std::move(renderer)) {
    setObjectName(QStringLiteral("13335"));
    setWindowTitle(QStringLiteral("打印"));

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("目标端口："), this), 0, 0);
    portLabel_ = new QLabel(this);
    portLabel_->setObjectName(QStringLiteral("13271"));
    portLabel_->setMinimumWidth(160);
    grid->addWidget(portLabel_, 0, 1);
    auto* settings = new QPushButton(QStringLiteral("设置"), this);
    settings->setObjectName(QStringLiteral("13235"));
    settings->setAutoDefault(false);
    connect(settings, &QPushButton::clicked, this, [this] { OnSettings(); });
    grid->addWidget(settings, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("数量："), this), 1, 0);
    copies_ = new QSpinBox(this);
    copies_->setObjectName(QStringLiteral("13234"));
    if (auto* edit = copies_->findChild<QLineEdit*>())
        edit->setObjectName(QStringLiteral("13233"));
    copies_->setRange(1, 100);
    // A count outside the spin box range is clamped: 0 becomes 1 and 250 becomes 100.
    copies_->setValue(std::clamp(copies, 1, 100));
    grid->addWidget(copies_, 1, 1);
    layout->addLayout(grid);

    toPrinter_ = new QRadioButton(QStringLiteral("打印到打印机"), this);
    toPrinter_->setObjectName(QStringLiteral("13265"));
    toFile_ = new QRadioButton(QStringLiteral("打印到文件"), this);
    toFile_->setObjectName(QStringLiteral("13266"));
    // The file option is hidden but is still checked when the settings file says type 1, so the
    // file path stays reachable.
    toFile_->setVisible(false);
    toImage_ = new QRadioButton(QStringLiteral("打印到图片"), this);
    toImage_->setObjectName(QStringLiteral("13267"));
    layout->addWidget(toPrinter_);
    layout->addWidget(toFile_);
    layout->addWidget(toImage_);
    closeAfter_ = new QCheckBox(QStringLiteral("打印后关闭"), this);
    closeAfter_->setObjectName(QStringLiteral("13231"));
    layout->addWidget(closeAfter_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* print = new QPushButton(QStringLiteral("打印"), this);
    print->setObjectName(QStringLiteral("1"));
    print->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("2"));
    close->setAutoDefault(false);
    connect(print, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(print);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    const SettingsFile file;
    port_ = file.PrintPort();
    portLabel_->setText(port_);
    const int type = file.PrintType();
    (type == 1 ? toFile_ : type == 2 ? toImage_ : toPrinter_)->setChecked(true);
    closeAfter_->setChecked(file.PrintedClose());
}

void CPrintWizard::OnSettings() {
    CPrintSetting dlg(settingsFlag_, port_, this);
    // port_ and its label change only when the settings dialog is accepted.
    if (dlg.exec() == QDialog::Accepted) {
        port_ = dlg.portName();
        portLabel_->setText(port_);
    }
}

void CPrintWizard::WaitOneSecond() {
    // A stop already asked for skips the pause; pauseLoop_ lets reject end the pause early.
    if (stopRequested_)
        return;
    QEventLoop loop;
    pauseLoop_ = &loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    pauseLoop_ = nullptr;
}

bool CPrintWizard::RunOnContext(PrintSender::Work work) {
    // The longest wait for one proof, whatever the port does.
    constexpr int kProofLimitMs = 180000;
    const PrintSender::Wait wait = sender_.Run(std::move(work), kProofLimitMs);
    // A stop ends quietly, with no prompt, whatever the send returned.
    if (wait == PrintSender::Wait::Stopped || stopRequested_)
        return false;
    if (wait == PrintSender::Wait::Done && sender_.result() == 0)
        return true;
    // A timed-out send has its message cleared by the sender, so a fixed text is shown instead.
    // Otherwise the send's own message is shown.
    const QString message = wait == PrintSender::Wait::TimedOut
                                ? QStringLiteral("获取打印结果异常！")
                                : sender_.message();
    // A proof that may have printed is not called failed.
    Prompt().Message(sender_.outcome() == SendOutcome::Unknown ? UnknownOutcomeText(message)
                                                               : message);
    return false;
}

void CPrintWizard::Succeeded() {
    if (closeAfter_->isChecked())
        QDialog::accept();
    else
        Prompt().Message(QStringLiteral("打印成功！"));
}

bool CPrintWizard::Encode(std::vector<char>* bytes) {
    // EncodeZLFLabel signals success with 1; any other value counts as failure.
    if (EncodeZLFLabel(&paper_, elements_, *bytes) != 1) {
        Prompt().Message(QStringLiteral("ZLF编码失败！"));
        return false;
    }
    return true;
}

bool CPrintWizard::Load(const std::vector<char>& bytes) {
    // The bytes are copied into a buffer the work shares, because an abandoned work may run after
    // Run and this call have returned.
    auto label = std::make_shared<const std::vector<char>>(bytes);
    return RunOnContext([label](ZLFContext& context) {
        context.Load(label->data(), static_cast<int>(label->size()));
    });
}

bool CPrintWizard::PrintToFile(int copies) {
    std::vector<char> bytes;
    if (!Encode(&bytes))
        return false;
    const QString path = Picker().SaveFile(this, QStringLiteral("打印到文件"),
                                           QStringLiteral("文件 (*.prn)"), title_ + ".prn");
    // An empty path, as from a cancelled picker, fails without a prompt.
    if (path.isEmpty() || !Load(bytes))
        return false;
    auto data = std::make_shared<const std::string>(ProofSampleData(paper_));
    return RunOnContext([path, data, copies](ZLFContext& context) {
        // All copies go to the file in one call, while PrintToPort sends one copy per call.
        context.PrintToFile(0, path, data->empty() ? nullptr : data->c_str(), 0, copies);
    });
}

bool CPrintWizard::PrintToImage() {
    QByteArray png;
    // Fails when there is no renderer, when it reports failure, or when it gives no bytes.
    if (!renderer_ || !renderer_(png) || png.isEmpty()) {
        Prompt().Message(QStringLiteral("生成图片失败！"));
        return false;
    }
    const QString path = Picker().SaveFile(this, QStringLiteral("打印到图片"),
                                           QStringLiteral("PNG (*.png)"), title_ + ".png");
    if (path.isEmpty())
        return false;
    if (!WriteFileReplacing(path, png)) {
        Prompt().Message(QStringLiteral("打印到图片失败！"));
        return false;
    }
    return true;
}

bool CPrintWizard::PrintToPort(int copies) {
    const SettingsFile settings;
    // Only the port's presence is checked here. ResolvePort below decides whether it is usable,
    // after the label is already encoded and loaded.
    if (settings.PrintPort().isEmpty()) {
        Prompt().Message(QStringLiteral("请设置打印端口！"));
        return false;
    }
    std::vector<char> bytes;
    if (!Encode(&bytes) || !Load(bytes))
        return false;
    auto sample = std::make_shared<const std::string>(ProofSampleData(paper_));
    const std::optional<PrintPortChoice> port = settings.ResolvePort();
    if (!port) {
        Prompt().Message(QStringLiteral("打印端口不正确！"));
        return false;
    }
    // Copied by value into each work, which may outlive this call.
    const PrintPortChoice to = *port;
    for (int c = 0; c < copies; ++c) {
        // Pauses one second between copies and none before the first, so 3 copies give two pauses.
        if (c > 0)
            WaitOneSecond();
        // Checked before each copy, so a stop during a pause sends nothing more.
        if (stopRequested_)
            return false;
        const bool sent = RunOnContext([to, sample](ZLFContext& context) {
            const char* data = sample->empty() ? nullptr : sample->c_str();
            switch (to.kind) {
            case PortKind::Lpt:
                // Each call sends one copy; the surrounding loop supplies the rest.
                context.PrintToLpt(true, true, data, 0, 1, to.name);
                break;
            case PortKind::Com:
                context.PrintToCom(true, true, data, 0, 1, to.name, to.rate, to.byteSize, to.parity,
                                   to.stopBits);
                break;
            case PortKind::Usb:
                context.PrintToUsb(true, true, data, 0, 1, to.usbPath);
                break;
            case PortKind::Network:
                context.PrintToNetwork(true, true, data, 0, 1, to.address, to.port);
                break;
            case PortKind::Local:
                context.PrintToLocalPrinter(true, true, data, 0, 1, to.name, to.autoAdaptive,
                                            to.singleColor);
                break;
            }
        });
        if (!sent)
            return false;
    }
    return true;
}

void CPrintWizard::accept() {
    // A second click, or Enter, while proofs are being sent sends no more of them.
    if (printing_)
        return;
    const int copies = copies_->value();
    // Uses the settings file's numbering: 1 file, 2 image, 0 printer.
    const int type = toFile_->isChecked() ? 1 : toImage_->isChecked() ? 2 : 0;
    // The type and close choice are saved before printing, so they are kept even when printing
    // fails.
    SettingsFile().WriteProofPrintOptions(type, closeAfter_->isChecked());
    bool ok = false;
    if (type == 1) {
        ok = PrintToFile(copies);
    } else if (type == 2) {
        ok = PrintToImage();
    } else {
        printing_ = true;
        // Cleared for every port print, so a stop from an earlier run does not carry over.
        stopRequested_ = false;
        // Everything but 关闭 rests while the proofs go out.
        QList<QWidget*> rested;
        // Disables each enabled direct child except labels and the widget named "2", which is the
        // close button. Only widgets disabled here are re-enabled afterwards, so ones already
        // disabled stay that way.
        for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->objectName() != QLatin1String("2") && w->isEnabled() &&
                !qobject_cast<QLabel*>(w)) {
                w->setEnabled(false);
                rested << w;
            }
        ok = PrintToPort(copies);
        for (QWidget* w : rested)
            w->setEnabled(true);
        printing_ = false;
        // A stop closes the dialog as rejected, without the success prompt.
        if (stopRequested_) {
            QDialog::reject();
            return;
        }
    }
    if (ok)
        Succeeded();
}

void CPrintWizard::reject() {
    // During port printing, close and Esc only ask the sends to stop: the pause loop and the
    // sender's wait both quit. accept then closes the dialog once PrintToPort returns.
    if (printing_) {
        stopRequested_ = true;
        if (pauseLoop_)
            pauseLoop_->quit();
        sender_.Stop();
        return;
    }
    QDialog::reject();
}

} // namespace vantrix
