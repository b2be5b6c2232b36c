#pragma once

namespace vantrix {

// Loads Qt's own Chinese texts (standard buttons, file dialogs, context menus of edits) into
// the running application, once per process; every program calls it after making its
// application object. False when Qt's translation file is not installed.
bool InstallQtTranslations();

} // namespace vantrix
