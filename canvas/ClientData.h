#pragma once

#include "canvas/DataBindingItem.h"

#include <QString>

namespace vantrix {

// The program's folders and the bound items of the active label. The application makes
// one, fills it with InitDataPaths before its first window, and lends it to the panes.
class CQVRClientData {
public:
    CQVRClientData() = default;
    CQVRClientData(const CQVRClientData&) = delete;
    CQVRClientData& operator=(const CQVRClientData&) = delete;
    virtual ~CQVRClientData() = default;

    // Fills the folders from GetProgramDir(); they stay empty until then.
    void InitDataPaths();

    const QString& programFolder() const { return programFolder_; }
    const QString& dataRoot() const { return dataRoot_; }            // program folder/Files
    const QString& symbolFontFolder() const { return symbolFonts_; } // data root/SysFonts
    const QString& userPictureFolder() const { return userImages_; } // data root/UserImages
    const QString& logsFolder() const { return logs_; }              // data root/Logs

    // Rebuilt by the document on every data-source change, read by the field pane.
    DataBindingList& bindings() { return bindings_; }
    const DataBindingList& bindings() const { return bindings_; }

private:
    QString programFolder_;
    QString dataRoot_;
    QString symbolFonts_;
    QString userImages_;
    QString logs_;
    DataBindingList bindings_;
};

} // namespace vantrix
