#pragma once

// Sample labels for the label file tests: every element kind with distinct field values.

#include "model/DLabel.h"
#include "model/DLine.h"
#include "model/DShapes.h"
#include "model/LabelFile.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace zlfsamples {

using namespace vantrix;

inline void FillPaper(DPaper& p) {
    p.leftMargin = 11;
    p.topMargin = 12;
    p.rightMargin = 13;
    p.bottomMargin = 14;
    p.labelWidth = 6500;
    p.labelHeight = 4500;
    p.rows = 2;
    p.columns = 3;
    p.rowGap = 150;
    p.columnGap = 250;
    p.dpi = 300;
    p.backgroundColor = 0xFFFFFF;
    p.backgroundPattern = 2;
    p.cornerRadius = 75;
    p.horizontalOffset = -12;
    p.verticalOffset = 34;
    p.labelId = QStringLiteral("0123ABCD-4567-89EF-0123-456789ABCDEF");
    p.printerLanguage = QStringLiteral("PPLB");
}

inline DLine* AddLine(DPaper& paper, ElementMap& map) {
    auto e = std::make_unique<DLine>(&paper, QPoint(100, 200), QPoint(3000, -400));
    e->printable = false;
    e->penWidth = 35;
    e->lineColor = 0x00112233;
    e->dashStyle = 3;
    DLine* raw = e.get();
    map[e->GetId()] = std::move(e);
    return raw;
}

template <class Shape> Shape* AddShape(DPaper& paper, ElementMap& map, int seed) {
    auto e = std::make_unique<Shape>(&paper, QPoint(10 + seed, 20 + seed),
                                     QPoint(1010 + seed, 620 + seed));
    e->rotation = 90 + seed;
    e->penWidth = 15 + seed;
    e->lineColor = 0x00010203 + static_cast<uint32_t>(seed);
    e->fillColor = seed % 2 ? -1 : 0x00A0B0C0;
    e->dashStyle = seed % 5;
    Shape* raw = e.get();
    map[e->GetId()] = std::move(e);
    return raw;
}

inline LogFontW SampleFont(int height) {
    LogFontW f = DLabel::DefaultFont();
    f.setFaceName(u"Arial");
    f.lfHeight = height;
    f.lfWeight = 700;
    f.lfItalic = 1;
    return f;
}

template <class Label>
Label* AddText(DPaper& paper, ElementMap& map, const QString& text, const QString& field) {
    auto e = std::make_unique<Label>(&paper);
    e->x = 500;
    e->y = 600;
    e->width = 2000;
    e->height = 400;
    e->rotation = 270;
    e->textColor = 0x000000FF;
    e->backgroundColor = 0x00FFEEDD;
    e->horizontalAlignment = 1;
    e->verticalAlignment = 2;
    e->formatString = true;
    e->inverse = false;
    e->autoSize = false;
    e->areaInverse = true;
    e->editableInPreview = true;
    e->keyword = false;
    e->font = SampleFont(400);
    e->dataFieldName = field;
    e->text = text;
    e->Relayout(false);
    Label* raw = e.get();
    map[e->GetId()] = std::move(e);
    return raw;
}

// One element of every kind this build stores.
inline void FillAllKinds(DPaper& paper, ElementMap& map) {
    AddLine(paper, map);
    AddShape<DEllipse>(paper, map, 1);
    auto* box = AddShape<DBox>(paper, map, 2);
    box->cornerRadius = 120;
    AddShape<DDiamond>(paper, map, 3);
    AddText<DLabelSingleline>(paper, map, QStringLiteral("单行 text"), QStringLiteral("名称"));
    AddText<DLabelMultiline>(paper, map, QStringLiteral("line one\nline two"), QString());
    AddText<DLabelSingleline>(paper, map, QString(), QStringLiteral("名称"));
}

inline QByteArray Encode(const DPaper& paper, const ElementMap& map) {
    std::vector<char> out;
    EncodeZLFLabel(&paper, map, out);
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

struct Decoded {
    DPaper paper;
    ElementMap elements;
    std::vector<std::shared_ptr<QImage>> images;
    std::vector<std::shared_ptr<QPainterPath>> paths;
    ZLFStatus status = ZLFStatus::Ok;
};

inline std::unique_ptr<Decoded> Decode(const QByteArray& bytes, bool loadPaper = true) {
    auto d = std::make_unique<Decoded>();
    d->status = DecodeZLFLabel(bytes.constData(), static_cast<size_t>(bytes.size()), &d->paper,
                               d->elements, d->images, d->paths, loadPaper);
    return d;
}

} // namespace zlfsamples
