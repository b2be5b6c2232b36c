#pragma once

#include "model/DElement.h"

#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QToolBar;

namespace vantrix {

class DPaper;
class PropertyGrid;
class UIBaseCanvas;

// What the pane needs of the frame: the active document's canvas (null without one), the
// document's element selection by id, and the update of its views after a change.
struct PropertiesHost {
    std::function<UIBaseCanvas*()> activeCanvas;
    std::function<void(int)> selectElementById;
    std::function<void()> updateAllViews;
};

// The contents of the "属性" pane: the element chooser (192), toolbar 184 (156 expand all,
// 153 alphabetical order, 154 inert) and the property grid (193). Every edit goes to the
// active document's canvas; an edit the canvas does not apply rebuilds the page from it.
class PropertiesPane : public QWidget {
    Q_OBJECT
public:
    explicit PropertiesPane(QWidget* parent = nullptr);
    ~PropertiesPane() override;

    void SetHost(PropertiesHost host) { host_ = std::move(host); }

    void ShowPaperPage(ElementMap& elements, DPaper* paper);
    void ShowElementPage(ElementMap& elements, DElement* element);
    void FillElementChooser(ElementMap& elements, const void* current);
    // Shows the page the canvas has for what is shown now (the paper when it is gone).
    void RebuildFromCanvas(UIBaseCanvas& canvas);
    // No label open: an empty chooser and grid.
    void ShowNothing();

    QComboBox* Chooser() const { return chooser_; }
    QToolBar* ToolBar() const { return toolbar_; }
    PropertyGrid* Grid() const { return grid_; }
    // The element whose page is shown; 0 for the paper.
    int ShownElementId() const { return shownId_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnElementChosen(int index);
    void OnPropertyChanged(const QString& name, const QVariant& value, int data);
    bool ApplyPicture(UIBaseCanvas& canvas, int elementId, const QString& path);

    PropertiesHost host_;
    QComboBox* chooser_;
    QToolBar* toolbar_;
    QAction* alphabetical_;
    PropertyGrid* grid_;
    int shownId_ = 0;
    bool filling_ = false;
};

} // namespace vantrix
