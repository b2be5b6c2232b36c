// The print run of the quick-print dialog.
#include "canvas/ui/UIControls.h"
#include "canvas/ui/UIHostWidget.h"
#include "jobs/QuickPrintDlg.h"
#include "jobs/SQLiteHelper.h"
#include "jobs/SettingsFile.h"
#include "jobs/UIBasePrint.h"
#include "print/ZLFContext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace vantrix {

namespace {

int runsOn = 0; // print runs of quick-print dialogs under way in this process

} // namespace

bool CQVRPreviewStandard::AnyRunning() {
    return runsOn > 0;
}

KeyLookup CQVRPreviewStandard::IsKeyPrinted(const std::string& key) const {
    if (list->paper.labelId.isEmpty())
        return KeyLookup::NotFound;
    if (log_)
        return log_->IsKeyLogged(key);
    return IsKeyInPrintLog(list->paper.labelId, key);
}

bool CQVRPreviewStandard::WriteLog(const std::string& key, const std::string& data) const {
    if (list->paper.labelId.isEmpty())
        return true;
    if (log_)
        return log_->Write(key, data);
    return WritePrintLog(list->paper.labelId, key, data);
}

void CQVRPreviewStandard::ShowPrintingStatus() {
    statusLabel->SetText(QStringLiteral("打印线程已启动"));
}

void CQVRPreviewStandard::SetItemResult(int item, int result) {
    if (result == 0)
        list->SetItemState(item, PrintItemState::kPrinted, QString());
    else
        list->SetItemState(item, PrintItemState::kFailed, ZLFContext::Instance().message);
    list->InvalidateItem(item);
}

void CQVRPreviewStandard::ShowEndText(int total, int failures) {
    statusLabel->SetText((stopRequested_ ? QStringLiteral("打印已停止！总计：%1 成功：%2 失败：%3")
                                         : QStringLiteral("打印完成！总计：%1 成功：%2 失败：%3"))
                             .arg(total)
                             .arg(total - failures)
                             .arg(failures));
    setRunning(false);
}

void CQVRPreviewStandard::WaitWithMessages(unsigned milliseconds) {
    QElapsedTimer timer;
    timer.start();
    do {
        if (quitting_ || QCoreApplication::closingDown()) {
            stopRequested_ = running_;
            return;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (quitting_ || (running_ && stopRequested_))
            return;
        const qint64 before = timer.nsecsElapsed();
        QThread::msleep(20);
        sleptNs_ += timer.nsecsElapsed() - before;
    } while (timer.elapsed() < static_cast<qint64>(milliseconds));
}

void CQVRPreviewStandard::Print() {
    // The print context is one for the process: a run never starts inside another.
    if (running_ || AnyRunning())
        return;
    const SettingsFile settings;
    if (settings.PrintPort().isEmpty()) {
        statusLabel->SetText(QStringLiteral("请设置打印端口！"));
        return;
    }
    if (list->labelBytes.isEmpty()) {
        statusLabel->SetText(QStringLiteral("没有打印数据！"));
        return;
    }
    const int seconds = std::clamp(interval->value, interval->minimum, interval->maximum);
    const bool printDefaults = printDefaultBox->IsChecked();
    settings.WriteQuickPrintOptions(seconds, autoCloseBox->IsChecked(), printDefaults,
                                    uniqueKeyBox->IsChecked());
    const bool uniqueTest = uniqueKeyBox->IsChecked() && !list->keyFields.isEmpty();

    ZLFContext& context = ZLFContext::Instance();
    if (context.Load(list->labelBytes.constData(), static_cast<int>(list->labelBytes.size())) !=
        0) {
        statusLabel->SetText(context.message);
        return;
    }
    // An unknown or missing port type sends nothing and says so; the dialog stays open.
    const std::optional<PrintPortChoice> port = settings.ResolvePort();
    if (!port) {
        statusLabel->SetText(QStringLiteral("打印端口不正确！"));
        return;
    }
    stopRequested_ = false;
    closeRequested_ = false;
    setRunning(true);
    ++runsOn;
    PrintLogRun log(list->paper.labelId);
    log_ = &log;
    QString keyName;
    const bool haveKey = context.GetKeyField(keyName) && !keyName.isEmpty();

    auto send = [&](const std::string& text, int quantity) {
        const char* json = text.c_str();
        switch (port->kind) {
        case PortKind::Lpt:
            return context.PrintToLpt(false, printDefaults, json, 0, quantity, port->name);
        case PortKind::Com:
            return context.PrintToCom(false, printDefaults, json, 0, quantity, port->name,
                                      port->rate, port->byteSize, port->parity, port->stopBits);
        case PortKind::Usb:
            return context.PrintToUsb(false, printDefaults, json, 0, quantity, port->usbPath);
        case PortKind::Network:
            return context.PrintToNetwork(false, printDefaults, json, 0, quantity, port->address,
                                          port->port);
        case PortKind::Local:
            return context.PrintToLocalPrinter(false, printDefaults, json, 0, quantity, port->name,
                                               port->autoAdaptive, port->singleColor);
        }
        return -1;
    };

    const int pageCopies = list->copies;
    int item = 0;
    int failures = 0;
    bool logWriteFailed = false;
    for (size_t p = 0; p < list->pages.size() && !stopRequested_; ++p) {
        auto stateOf = [&](int copy) {
            const auto& states = list->pages[p].itemStates;
            auto it = states.find(copy);
            return it == states.end() ? 0 : it->second.state;
        };
        int printed = 0;
        for (int c = 0; c < pageCopies; ++c)
            printed += stateOf(c) == PrintItemState::kPrinted ? 1 : 0;
        if (printed == pageCopies) {
            item += pageCopies;
            continue;
        }
        // Refuses the copies not printed yet; printed ones keep their state.
        auto refuse = [&](const QString& message) {
            for (int c = 0; c < pageCopies; ++c) {
                if (stateOf(c) == PrintItemState::kPrinted)
                    continue;
                list->SetItemState(item + c, PrintItemState::kFailed, message);
                ++failures;
            }
            for (int c = 0; c < pageCopies; ++c)
                list->InvalidateItem(item + c);
            item += pageCopies;
        };
        std::string keyText;
        if (haveKey &&
            (!GetMemberText(list->pages[p].data, 0, keyName, keyText) || keyText.empty())) {
            refuse(QStringLiteral("关键词不能为空！"));
            continue;
        }
        // A page with a copy printed already passed the test before.
        if (uniqueTest && haveKey && printed == 0) {
            const KeyLookup lookup = IsKeyPrinted(keyText);
            if (lookup == KeyLookup::Found) {
                refuse(QStringLiteral("关键词已存在！"));
                continue;
            }
            if (lookup == KeyLookup::Failed) {
                refuse(QStringLiteral("打印日志不可用！"));
                continue;
            }
        }
        std::string text;
        int quantity = 0;
        for (int c = 0; c < pageCopies; ++c, ++item) {
            if (stateOf(c) == PrintItemState::kPrinted)
                continue;
            if (stopRequested_)
                break;
            ShowPrintingStatus();
            WaitWithMessages(0);
            if (stopRequested_)
                break;
            if (text.empty()) { // the same for every copy of the page
                text = PageText(list->pages[p]);
                quantity = GetRecordCopies(list->pages[p]);
            }
            const int result = send(text, quantity);
            // The label is out: it is logged before anything else can happen.
            if (result != 0)
                ++failures;
            else if (!WriteLog(haveKey ? keyText : std::string(), text))
                logWriteFailed = true;
            SetItemResult(item, result);
            WaitWithMessages(static_cast<unsigned>(seconds) * 1000u);
        }
    }
    log.Close();
    log_ = nullptr;
    --runsOn;
    ShowEndText(item, failures);
    if (logWriteFailed)
        statusLabel->SetText(statusLabel->GetText() + QStringLiteral(" 打印日志写入失败！"));
    if (closeRequested_)
        QDialog::reject();
    else if (autoCloseBox->IsChecked() && !stopRequested_)
        accept();
}

} // namespace vantrix
