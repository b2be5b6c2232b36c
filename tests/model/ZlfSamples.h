#pragma once

// Sample labels for the label file tests: every element kind with distinct field values.

#include "model/DBarcode.h"
#include "model/DImage.h"
#include "model/DLabel.h"
#include "model/DLine.h"
#include "model/DPath.h"
#include "model/DShapes.h"
#include "model/DTable.h"
#include "model/DWordArt.h"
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

inline DTable* AddTable(DPaper& paper, ElementMap& map) {
    auto e =
        std::make_unique<DTable>(&paper, QPoint(50, 60), 2, 3, 700, 300, 25, 0x00123456, -1, 2);
    e->rowHeights = {300, 450};
    e->columnWidths = {700, 800, 900};
    e->cells[0][0] = MergeCell{1, 2, 0};
    e->cells[0][1].hidden = 1;
    e->rotation = 90;
    DTable* raw = e.get();
    map[e->GetId()] = std::move(e);
    return raw;
}

inline std::shared_ptr<const QImage> SamplePicture() {
    QImage image(5, 3, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(40 * x, 80 * y, 200, 255 - 30 * x));
    return std::make_shared<const QImage>(image);
}

inline DImage* AddImage(DPaper& paper, ElementMap& map, const QString& field) {
    auto e = std::make_unique<DImage>(&paper, QPoint(-30, 40));
    e->width = 800;
    e->height = 600;
    e->rotation = 180;
    e->dataFieldName = field;
    e->picture = SamplePicture();
    DImage* raw = e.get();
    map[e->GetId()] = std::move(e);
    return raw;
}

inline DBarcode* AddBarcode(DPaper& paper, ElementMap& map, const QString& field) {
    auto e = std::make_unique<DBarcode>(&paper);
    e->x = 300;
    e->y = 900;
    e->rotation = 0;
    e->SetProperties(QStringLiteral("12345678"), QStringLiteral("Code 128"), 2, 800, 1, 2.5f, true,
                     true, false, true, true, nullptr);
    e->barcodePrintable = false;
    e->reservedFlag = 1;
    e->printAsGraphic = true;
    e->editableInPreview = true;
    e->keyword = true;
    e->fixedSize = false;
    e->dataFieldName = field;
    DBarcode* raw = e.get();
    map[e->GetId()] = std::move(e);
    return raw;
}

inline DBarcode2D* AddBarcode2D(DPaper& paper, ElementMap& map, const QString& field) {
    auto e = std::make_unique<DBarcode2D>(&paper);
    e->x = 1200;
    e->y = 1300;
    e->rotation = 270;
    e->SetProperties(QStringLiteral("hello 二维码"), QStringLiteral("QR Code"), 3, 4, 2, 5, 2,
                     false);
    e->formatString = true;
    e->printAsGraphic = false;
    e->editableInPreview = false;
    e->keyword = true;
    e->fixedSize = true;
    e->dataFieldName = field;
    e->logo = SamplePicture();
    DBarcode2D* raw = e.get();
    map[e->GetId()] = std::move(e);
    return raw;
}

inline DPath* AddPath(DPaper& paper, ElementMap& map) {
    auto points = std::make_shared<const PathPointList>(PathPointList{
        {kPathPointStart, 0.f, 0.f},
        {kPathPointLine, 10.5f, 0.f},
        {kPathPointBezier, 12.f, 3.f},
        {kPathPointBezier, 11.f, 7.25f},
        {static_cast<uint8_t>(kPathPointBezier | kPathPointCloseSubpath), 0.f, 10.f},
    });
    auto e = std::make_unique<DPath>(&paper, QPoint(70, 80), points, 500, 400);
    e->rotation = 45;
    e->fillColor = 0x00336699;
    e->backgroundColor = 0x00FFFFFF;
    DPath* raw = e.get();
    map[e->GetId()] = std::move(e);
    return raw;
}

inline DWordArt* AddWordArt(DPaper& paper, ElementMap& map) {
    auto e = std::make_unique<DWordArt>(&paper);
    e->x = 2000;
    e->y = 2100;
    e->width = 3000;
    e->height = 1500;
    e->rotation = 10;
    e->hollow = true;
    e->warpStyle = 6;
    e->fontColor = 0x000000AA;
    e->arcAngle = 30;
    e->outlineWidth = 12;
    e->font = SampleFont(500);
    e->text = QStringLiteral("艺术字");
    DWordArt* raw = e.get();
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
    AddTable(paper, map);
    AddImage(paper, map, QStringLiteral("图片"));
    AddBarcode(paper, map, QStringLiteral("条码"));
    AddBarcode2D(paper, map, QStringLiteral("名称"));
    AddPath(paper, map);
    AddWordArt(paper, map);
    AddImage(paper, map, QString())->picture.reset();
}

inline QByteArray Encode(const DPaper& paper, const ElementMap& map) {
    std::vector<char> out;
    EncodeZLFLabel(&paper, map, out);
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

struct Decoded {
    DPaper paper;
    ElementMap elements;
    std::vector<std::shared_ptr<const QImage>> images;
    std::vector<std::shared_ptr<const PathPointList>> paths;
    ZLFStatus status = ZLFStatus::Ok;
};

inline std::unique_ptr<Decoded> Decode(const QByteArray& bytes, bool loadPaper = true) {
    auto d = std::make_unique<Decoded>();
    d->status = DecodeZLFLabel(bytes.constData(), static_cast<size_t>(bytes.size()), &d->paper,
                               d->elements, d->images, d->paths, loadPaper);
    return d;
}

} // namespace zlfsamples
