#pragma once

#include "model/PathPoint.h"

#include <QDockWidget>
#include <QImage>
#include <QPainterPath>
#include <QRawFont>
#include <QString>

#include <memory>
#include <vector>

class QComboBox;
class QMimeData;

namespace vantrix {

class IconDragList;

// One symbol font of SysFonts: its file and the font read from it alone (no fallback).
struct SymbolFont {
    QString path;
    QString family;
    QRawFont font;
};

// Every "*.ttf" file of folder (folders left out) that reads as a font, in name order.
std::vector<SymbolFont> LoadSymbolFontFiles(const QString& folder);

// The outlines of the font's glyphs for U+F000 to U+F0FF, each moved to the origin and
// scaled uniformly so that its longer side is 60; codes the font lacks and empty glyphs are
// left out.
std::vector<QPainterPath> BuildGlyphOutlines(const QRawFont& font);

// A 60 x 60 white thumbnail with the outline filled black, smoothed.
QImage MakeGlyphThumbnail(const QPainterPath& outline);

// An outline as the label file's path points: figures start with 0, lines 1, Beziers 3, and
// the last point of each figure carries the close bit.
PathPointList PathPointsFromPainterPath(const QPainterPath& path);

// Pane "预置图标" (136): the font box (186) over the glyph list (188).
class CSysImageViewStandard : public QDockWidget {
public:
    explicit CSysImageViewStandard(QWidget* parent = nullptr);

    void LoadSymbolFonts();
    void BuildGlyphList(int fontIndex);

    QComboBox* FontBox() const { return fontBox_; }
    IconDragList* List() const { return list_; }
    const std::vector<QPainterPath>& Outlines() const { return outlines_; }
    QMimeData* DragDataFor(int row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* fontBox_;
    IconDragList* list_;
    std::vector<SymbolFont> fonts_;
    std::vector<QPainterPath> outlines_;
};

} // namespace vantrix
