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
#include <QEventLoop>
#include <QTimer>
#include <thread>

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
    SetItemResult(item, result, ZLFContext::Instance().message);
}

void CQVRPreviewStandard::SetItemResult(int item, int result, const QString& message) {
    if (result == 0)
        list->SetItemState(item, PrintItemState::kPrinted, QString());
    else
        list->SetItemState(item, PrintItemState::kFailed, message);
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
    if (quitting_ || QCoreApplication::closingDown()) {
        stopRequested_ = running_;
        return;
    }
    if (running_ && stopRequested_)
        return;
    QElapsedTimer timer;
    timer.start();
    pumpFor(milliseconds);
    if (milliseconds > 0)
        sleptNs_ += timer.nsecsElapsed();
}

void CQVRPreviewStandard::pumpFor(unsigned milliseconds) {
    // The window's own event loop runs the pause; a stop ends it at once.
    QEventLoop loop;
    pauseLoop_ = &loop;
    QTimer::singleShot(std::chrono::milliseconds(milliseconds), &loop, &QEventLoop::quit);
    loop.exec();
    pauseLoop_ = nullptr;
}

bool CQVRPreviewStandard::waitForLogLock(int milliseconds) {
    // While the application quits no event loop is started; the wait only sleeps.
    if (quitting_ || QCoreApplication::closingDown()) {
        stopRequested_ = running_;
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    } else {
        pumpFor(static_cast<unsigned>(milliseconds));
    }
    return stopRequested_;
}

void CQVRPreviewStandard::StopRun() {
    stopRequested_ = true;
    if (pauseLoop_)
        pauseLoop_->quit();
    sender_->Stop();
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
    // An unknown or missing port type sends nothing and says so; the dialog stays open.
    const std::optional<PrintPortChoice> port = settings.ResolvePort();

    stopRequested_ = false;
    closeRequested_ = false;
    setRunning(true);
    ++runsOn;
    struct RunEnd {
        CQVRPreviewStandard* dlg;
        ~RunEnd() {
            --runsOn;
            dlg->log_ = nullptr;
        }
    } runEnd{this};

    // Loading the label waits for the context like a send does.
    auto keyName = std::make_shared<QString>();
    auto haveKeyField = std::make_shared<bool>(false);
    const QByteArray labelBytes = list->labelBytes;
    const PrintSender::Wait loaded = sender_->Run(
        [labelBytes, keyName, haveKeyField](ZLFContext& context) {
            if (context.Load(labelBytes.constData(), static_cast<int>(labelBytes.size())) == 0)
                *haveKeyField = context.GetKeyField(*keyName) && !keyName->isEmpty();
        },
        kSendLimitMs);
    if (loaded != PrintSender::Wait::Done || sender_->result() != 0) {
        setRunning(false);
        statusLabel->SetText(loaded == PrintSender::Wait::Done ? sender_->message()
                                                               : QStringLiteral("打印已停止！"));
        if (closeRequested_)
            QDialog::reject();
        return;
    }
    if (!port) {
        setRunning(false);
        statusLabel->SetText(QStringLiteral("打印端口不正确！"));
        return;
    }
    // A log locked by another program is waited for in slices while the window works; a
    // stop ends the wait before a page is sent.
    PrintLogRun log(list->paper.labelId, [this](int ms) { return waitForLogLock(ms); });
    log_ = &log;
    const bool haveKey = *haveKeyField;
    const QString keyFieldName = *keyName;
    // With the unique-key option every page is recorded in the log before it is sent.
    const bool recordFirst = uniqueTest && haveKey && !list->paper.labelId.isEmpty();

    auto send = [&](const std::shared_ptr<const std::string>& text, int quantity) {
        const PrintPortChoice to = *port;
        return sender_->Run(
            [to, printDefaults, text, quantity](ZLFContext& context) {
                const char* json = text->c_str();
                switch (to.kind) {
                case PortKind::Lpt:
                    context.PrintToLpt(false, printDefaults, json, 0, quantity, to.name);
                    break;
                case PortKind::Com:
                    context.PrintToCom(false, printDefaults, json, 0, quantity, to.name, to.rate,
                                       to.byteSize, to.parity, to.stopBits);
                    break;
                case PortKind::Usb:
                    context.PrintToUsb(false, printDefaults, json, 0, quantity, to.usbPath);
                    break;
                case PortKind::Network:
                    context.PrintToNetwork(false, printDefaults, json, 0, quantity, to.address,
                                           to.port);
                    break;
                case PortKind::Local:
                    context.PrintToLocalPrinter(false, printDefaults, json, 0, quantity, to.name,
                                                to.autoAdaptive, to.singleColor);
                    break;
                }
            },
            kSendLimitMs);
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
        // Refuses the copies from `from` on that are not printed yet; printed ones keep
        // their state.
        auto refuseFrom = [&](int from, const QString& message) {
            for (int c = from; c < pageCopies; ++c) {
                if (stateOf(c) == PrintItemState::kPrinted)
                    continue;
                list->SetItemState(item + c - from, PrintItemState::kFailed, message);
                ++failures;
            }
            for (int c = from; c < pageCopies; ++c)
                list->InvalidateItem(item + c - from);
            item += pageCopies - from;
        };
        std::string keyText;
        if (haveKey &&
            (!GetMemberText(list->pages[p].data, 0, keyFieldName, keyText) || keyText.empty())) {
            refuseFrom(0, QStringLiteral("关键词不能为空！"));
            WaitWithMessages(0);
            continue;
        }
        // A page with a copy printed already passed the test before.
        bool pageRecorded = printed > 0;
        if (uniqueTest && haveKey && !recordFirst && printed == 0) {
            const KeyLookup lookup = IsKeyPrinted(keyText);
            if (lookup != KeyLookup::NotFound) {
                refuseFrom(0, lookup == KeyLookup::Found ? QStringLiteral("关键词已存在！")
                                                         : QStringLiteral("打印日志不可用！"));
                continue;
            }
        }
        std::shared_ptr<const std::string> text;
        int quantity = 0;
        bool pageRefused = false;
        for (int c = 0; c < pageCopies && !pageRefused; ++c, ++item) {
            if (stateOf(c) == PrintItemState::kPrinted)
                continue;
            if (stopRequested_)
                break;
            ShowPrintingStatus();
            if (!text) { // the same for every copy of the page
                text = std::make_shared<const std::string>(PageText(list->pages[p]));
                quantity = GetRecordCopies(list->pages[p]);
            }
            int64_t rowId = 0;
            if (recordFirst) {
                // The first record of the page tests the key; the page's later copies are
                // not refused by their own page's record.
                const KeyRecord record = log.Record(keyText, *text, !pageRecorded, rowId);
                // A wait for the log that the stop ended leaves the page as it was.
                if (record == KeyRecord::Failed && stopRequested_)
                    break;
                if (record != KeyRecord::Recorded) {
                    // Moves the item index past the rest of the page.
                    refuseFrom(c, record == KeyRecord::Found ? QStringLiteral("关键词已存在！")
                                                             : QStringLiteral("打印日志不可用！"));
                    pageRefused = true;
                    WaitWithMessages(0);
                    break;
                }
            }
            // A stop given while the log was waited for is taken before any byte goes out.
            WaitWithMessages(0);
            if (stopRequested_) {
                if (rowId > 0 && !log.TakeBack(rowId)) {
                    ++failures;
                    SetItemResult(item, -1, QStringLiteral("打印已停止！"));
                    ++item;
                }
                break;
            }
            const PrintSender::Wait wait = send(text, quantity);
            const SendOutcome outcome = sender_->outcome();
            const int result = wait == PrintSender::Wait::Done ? sender_->result() : -1;
            QString message = sender_->message();
            if (recordFirst) {
                // A page that certainly did not print gives its key back; any other keeps it.
                if (result == 0 || outcome != SendOutcome::NotSent || !log.TakeBack(rowId))
                    pageRecorded = true;
            } else if (result == 0 && !WriteLog(haveKey ? keyText : std::string(), *text)) {
                logWriteFailed = true;
            }
            if (result != 0) {
                ++failures;
                // A send cut short by the stop or the time limit says so, not the port.
                if (wait == PrintSender::Wait::TimedOut)
                    message = QStringLiteral("打印超时，");
                else if (stopRequested_)
                    message = outcome == SendOutcome::Unknown ? QStringLiteral("打印已停止，")
                                                              : QStringLiteral("打印已停止！");
                if (outcome == SendOutcome::Unknown)
                    message = UnknownOutcomeText(message, recordFirst);
            }
            SetItemResult(item, result, message);
            if (!stopRequested_)
                WaitWithMessages(static_cast<unsigned>(seconds) * 1000u);
        }
    }
    log.Close();
    ShowEndText(item, failures);
    if (logWriteFailed)
        statusLabel->SetText(statusLabel->GetText() + QStringLiteral(" 打印日志写入失败！"));
    if (closeRequested_)
        QDialog::reject();
    else if (autoCloseBox->IsChecked() && !stopRequested_)
        accept();
}

} // namespace vantrix
