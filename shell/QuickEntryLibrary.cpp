#include "shell/QuickEntryLibrary.h"

#include "canvas/UserPrompt.h"

namespace vantrix {

bool QuickEntryLibrary::Load(const QString& folder) {
    Unload();
    auto library = std::make_unique<QLibrary>(folder + QLatin1Char('/') +
                                              QLatin1String(kQuickEntryLibraryName));
    if (library->load()) {
        entry_ = reinterpret_cast<SetDllFormPRecFn>(library->resolve(kQuickEntryExport));
        if (entry_)
            library_ = std::move(library);
        else
            library->unload();
    }
    if (!entry_) {
        Prompt().Message(QStringLiteral("快速录入插件加载失败！"), UserPrompt::Buttons::Ok,
                         UserPrompt::Icon::Error);
        return false;
    }
    return true;
}

void QuickEntryLibrary::Unload() {
    entry_ = nullptr;
    if (library_)
        library_->unload();
    library_.reset();
}

bool QuickEntryLibrary::ShowQuickInputTool(const QuickEntryHost& host, const QString& labelPath,
                                           const QString& labelName,
                                           const QString& fieldList) const {
    if (!entry_) {
        Prompt().Message(library_ ? QStringLiteral("找不到函数指针！")
                                  : QStringLiteral("QVRDataPrint.dll 装载失败！"),
                         UserPrompt::Buttons::Ok, UserPrompt::Icon::Error);
        return false;
    }
    const QByteArray path = labelPath.toUtf8();
    const QByteArray name = labelName.toUtf8();
    const QByteArray fields = fieldList.toUtf8();
    const int result = entry_(&host, path.constData(), name.constData(), fields.constData());
    if (result != 0) {
        Prompt().Message(QString::asprintf("SetDllFormPRec failed with code %d.", result),
                         UserPrompt::Buttons::Ok, UserPrompt::Icon::Error);
        return false;
    }
    return true;
}

QuickEntryLibrary& QuickEntry() {
    static QuickEntryLibrary library;
    return library;
}

} // namespace vantrix
