/*
 * Fills the five folder strings from the data-folder functions; each call overwrites them and
 * leaves the bindings alone.
 */
#include "canvas/ClientData.h"

#include "model/DataFolders.h"
#include "model/IniFile.h"

namespace vantrix {

void CQVRClientData::InitDataPaths() {
    programFolder_ = GetProgramDir();
    dataRoot_ = GetDataRootDir();
    symbolFonts_ = GetSysFontsDir();
    userImages_ = GetUserImagesDir();
    logs_ = GetLogsDir();
}

} // namespace vantrix
