#pragma once

#include "canvas/dialogs/ElementDialog.h"

class QListWidget;

namespace vantrix {

// The names of the list sorted as the picker shows them: by the collation of the locale,
// ignoring letter case.
QStringList SortedFieldNames(const QStringList& names);

// "数据源列表" (14041): picks one data-field name from the canvas's list.
class CDataItemDlg : public ElementDialog {
public:
    // `current` is the caller's field-name text; an entry equal to it but for letter case is
    // selected.
    CDataItemDlg(const QStringList& names, const QString& current, QWidget* parent = nullptr);

    QString PickedName() const { return picked_; }
    QListWidget* List() const { return list_; }
    // The picked name, or nothing on Cancel.
    std::optional<QString> Run() { return RunFor(picked_); }

protected:
    bool OnOK() override;

private:
    QListWidget* list_;
    QString picked_;
};

} // namespace vantrix
