#pragma once

#include "quickentry/QVRDataPrint.h"

#include <QLibrary>
#include <QString>
#include <memory>

namespace vantrix {

// The host record handed to SetDllFormPRec: the design view and the row callback, called
// synchronously for every print command.
using QuickEntryHost = QvrQuickEntryHost;
using SetDllFormPRecFn = QvrSetDllFormPRec;

inline constexpr char kQuickEntryLibraryName[] = QVR_DATAPRINT_LIBRARY;
inline constexpr char kQuickEntryExport[] = QVR_DATAPRINT_ENTRY;

// The quick-entry library loaded from the program folder by absolute path.
class QuickEntryLibrary {
public:
    // Loads `folder`/libQVRDataPrint.so and resolves the export; a library without it is
    // unloaded again. Shows "快速录入插件加载失败！" on failure.
    bool Load(const QString& folder);
    void Unload();
    bool IsLoaded() const { return library_ != nullptr; }
    SetDllFormPRecFn EntryPoint() const { return entry_; }
    // Only for tests: an entry point without a library.
    void SetEntryPoint(SetDllFormPRecFn entry) { entry_ = entry; }

    // Runs the quick-entry form for the view's label; rows come back through
    // host.deliverRows during the call. False (with the message) when the library or its
    // export is missing or the form reports a failure.
    bool ShowQuickInputTool(const QuickEntryHost& host, const QString& labelPath,
                            const QString& labelName, const QString& fieldList) const;

private:
    std::unique_ptr<QLibrary> library_;
    SetDllFormPRecFn entry_ = nullptr;
};

// The program's one instance.
QuickEntryLibrary& QuickEntry();

} // namespace vantrix
