#pragma once

#include "model/BasicTypes.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace vantrix {

// The pickers an element dialog opens on top of itself: the data-field list, the font
// dialog, the colour dialog and the word-art style picker. The program uses the real
// dialogs; tests install a scripted stand-in. Each returns nothing on Cancel.
class DialogPickers {
public:
    virtual ~DialogPickers() = default;
    virtual std::optional<QString> PickField(QWidget* parent, const QStringList& names,
                                             const QString& current);
    virtual std::optional<QFont> PickFont(QWidget* parent, const QFont& current);
    virtual std::optional<ColorRef> PickColor(QWidget* parent, ColorRef current);
    virtual std::optional<int> PickWordArtStyle(QWidget* parent);
};

DialogPickers& ElementPickers();
void SetElementPickers(DialogPickers* pickers); // null restores the real dialogs

} // namespace vantrix
