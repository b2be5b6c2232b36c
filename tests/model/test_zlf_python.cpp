// Files written by the encoder, read back field by field by an independent Python reader.

#include "ZlfSamples.h"
#include "tests/common/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <json/reader.h>

using namespace vantrix;
using namespace zlfsamples;

namespace {

const QString kReader = QStringLiteral(QVR_TEST_DATA_DIR "/../zlf_reader.py");

Json::Value ReadWithPython(const QByteArray& bytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("label.zlf");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const auto result = testsupport::runProcess("python3", {kReader, path});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    Json::Value root;
    Json::Reader reader;
    EXPECT_TRUE(reader.parse(result.out.toStdString(), root)) << result.out.toStdString();
    return root;
}

QString Str(const Json::Value& v) {
    return QString::fromStdString(v.asString());
}

void ExpectFont(const Json::Value& j, const LogFontW& f, int storedHeight) {
    EXPECT_EQ(j["height"].asInt(), storedHeight);
    EXPECT_EQ(j["width"].asInt(), f.lfWidth);
    EXPECT_EQ(j["escapement"].asInt(), f.lfEscapement);
    EXPECT_EQ(j["orientation"].asInt(), f.lfOrientation);
    EXPECT_EQ(j["weight"].asInt(), f.lfWeight);
    EXPECT_EQ(j["italic"].asInt(), f.lfItalic);
    EXPECT_EQ(j["underline"].asInt(), f.lfUnderline);
    EXPECT_EQ(j["strikeOut"].asInt(), f.lfStrikeOut);
    EXPECT_EQ(j["charSet"].asInt(), f.lfCharSet);
    EXPECT_EQ(j["outPrecision"].asInt(), f.lfOutPrecision);
    EXPECT_EQ(j["clipPrecision"].asInt(), f.lfClipPrecision);
    EXPECT_EQ(j["quality"].asInt(), f.lfQuality);
    EXPECT_EQ(j["pitchAndFamily"].asInt(), f.lfPitchAndFamily);
    EXPECT_EQ(Str(j["face"]), QString::fromStdU16String(f.faceName()));
}

template <class Shape> void ExpectShape(const Json::Value& r, const Shape& e) {
    EXPECT_EQ(r["x"].asInt(), e.x);
    EXPECT_EQ(r["y"].asInt(), e.y);
    EXPECT_EQ(r["width"].asInt(), e.width);
    EXPECT_EQ(r["height"].asInt(), e.height);
    EXPECT_EQ(r["rotation"].asInt(), e.rotation);
    EXPECT_EQ(r["penWidth"].asInt(), e.penWidth);
    EXPECT_EQ(r["lineColor"].asUInt(), e.lineColor);
    EXPECT_EQ(r["fillColor"].asInt(), e.fillColor);
    EXPECT_EQ(r["dashStyle"].asInt(), e.dashStyle);
}

void ExpectRecord(const Json::Value& r, const DElement& element) {
    if (element.GetKind() != ElementKind::Barcode) {
        EXPECT_EQ(r["printable"].asInt(), element.printable ? 1 : 0);
    }
    const int type = r["type"].asInt();
    switch (element.GetKind()) {
    case ElementKind::Line: {
        const auto& e = dynamic_cast<const DLine&>(element);
        EXPECT_EQ(type, 1);
        EXPECT_EQ(r["x"].asInt(), e.x);
        EXPECT_EQ(r["y"].asInt(), e.y);
        EXPECT_EQ(r["endX"].asInt(), e.endX);
        EXPECT_EQ(r["endY"].asInt(), e.endY);
        EXPECT_EQ(r["rotation"].asInt(), 0);
        EXPECT_EQ(r["penWidth"].asInt(), e.penWidth);
        EXPECT_EQ(r["lineColor"].asUInt(), e.lineColor);
        EXPECT_EQ(r["dashStyle"].asInt(), e.dashStyle);
        break;
    }
    case ElementKind::Ellipse:
        EXPECT_EQ(type, 2);
        ExpectShape(r, dynamic_cast<const DEllipse&>(element));
        break;
    case ElementKind::Diamond:
        EXPECT_EQ(type, 4);
        ExpectShape(r, dynamic_cast<const DDiamond&>(element));
        break;
    case ElementKind::Box: {
        const auto& e = dynamic_cast<const DBox&>(element);
        EXPECT_EQ(type, 3);
        ExpectShape(r, e);
        EXPECT_EQ(r["cornerRadius"].asInt(), e.cornerRadius);
        break;
    }
    case ElementKind::SingleLineText:
    case ElementKind::MultiLineText: {
        const auto& e = dynamic_cast<const DLabel&>(element);
        EXPECT_EQ(type, 7);
        EXPECT_EQ(r["singleLine"].asInt(), e.IsSingleLine() ? 1 : 0);
        EXPECT_EQ(r["formatString"].asInt(), e.formatString ? 1 : 0);
        EXPECT_EQ(r["inverse"].asInt(), e.inverse ? 1 : 0);
        EXPECT_EQ(r["autoSize"].asInt(), e.autoSize ? 1 : 0);
        EXPECT_EQ(r["x"].asInt(), e.x);
        EXPECT_EQ(r["y"].asInt(), e.y);
        EXPECT_EQ(r["width"].asInt(), e.width);
        EXPECT_EQ(r["height"].asInt(), e.height);
        EXPECT_EQ(r["rotation"].asInt(), e.rotation);
        EXPECT_EQ(r["textColor"].asUInt(), e.textColor);
        EXPECT_EQ(r["backgroundColor"].asInt(), e.backgroundColor);
        EXPECT_EQ(r["horizontalAlignment"].asInt(), e.horizontalAlignment);
        EXPECT_EQ(r["verticalAlignment"].asInt(), e.verticalAlignment);
        ExpectFont(r["font"], e.font, e.font.lfHeight);
        EXPECT_EQ(Str(r["dataFieldName"]), e.dataFieldName);
        EXPECT_EQ(r["areaInverse"].asInt(), e.areaInverse ? 1 : 0);
        EXPECT_EQ(r["editableInPreview"].asInt(), e.editableInPreview ? 1 : 0);
        EXPECT_EQ(r["keyword"].asInt(), e.keyword ? 1 : 0);
        EXPECT_EQ(Str(r["text"]), e.text);
        EXPECT_EQ(r["textLength"].asInt(),
                  e.text.isEmpty() ? 0 : static_cast<int>(e.text.toUtf8().size()) + 1);
        break;
    }
    case ElementKind::Table: {
        const auto& e = dynamic_cast<const DTable&>(element);
        EXPECT_EQ(type, 5);
        EXPECT_EQ(r["x"].asInt(), e.x);
        EXPECT_EQ(r["y"].asInt(), e.y);
        EXPECT_EQ(r["rotation"].asInt(), e.rotation);
        EXPECT_EQ(r["rows"].asInt(), e.GetRowCount());
        EXPECT_EQ(r["columns"].asInt(), e.GetColumnCount());
        EXPECT_EQ(r["penWidth"].asInt(), e.penWidth);
        EXPECT_EQ(r["lineColor"].asUInt(), e.lineColor);
        EXPECT_EQ(r["fillColor"].asInt(), e.fillColor);
        EXPECT_EQ(r["dashStyle"].asInt(), e.dashStyle);
        for (int i = 0; i < e.GetRowCount(); ++i)
            EXPECT_EQ(r["rowHeights"][i].asInt(), e.rowHeights[i]);
        for (int i = 0; i < e.GetColumnCount(); ++i)
            EXPECT_EQ(r["columnWidths"][i].asInt(), e.columnWidths[i]);
        Json::ArrayIndex k = 0;
        for (const auto& row : e.cells) {
            for (const MergeCell& c : row) {
                const Json::Value& cell = r["cells"][k++];
                EXPECT_EQ(cell[0].asInt(), c.rowSpan);
                EXPECT_EQ(cell[1].asInt(), c.columnSpan);
                EXPECT_EQ(cell[2].asInt(), c.hidden);
            }
        }
        break;
    }
    case ElementKind::Image: {
        const auto& e = dynamic_cast<const DImage&>(element);
        EXPECT_EQ(type, 6);
        EXPECT_EQ(r["x"].asInt(), e.x);
        EXPECT_EQ(r["y"].asInt(), e.y);
        EXPECT_EQ(r["width"].asInt(), e.width);
        EXPECT_EQ(r["height"].asInt(), e.height);
        EXPECT_EQ(r["rotation"].asInt(), e.rotation);
        EXPECT_EQ(Str(r["dataFieldName"]), e.dataFieldName);
        EXPECT_EQ(r["pictureIsPng"].asBool(), e.picture != nullptr);
        EXPECT_EQ(r["pictureLength"].asInt() > 0, e.picture != nullptr);
        break;
    }
    case ElementKind::Barcode: {
        const auto& e = dynamic_cast<const DBarcode&>(element);
        EXPECT_EQ(type, 8);
        EXPECT_EQ(r["printable"].asInt(), e.barcodePrintable ? 1 : 0);
        EXPECT_EQ(r["reserved"].asInt(), e.reservedFlag);
        EXPECT_EQ(r["showText"].asInt(), e.showText ? 1 : 0);
        EXPECT_EQ(r["textAbove"].asInt(), e.textAbove ? 1 : 0);
        EXPECT_EQ(r["autoCheckDigit"].asInt(), e.autoCheckDigit ? 1 : 0);
        EXPECT_EQ(r["includeCheckDigit"].asInt(), e.includeCheckDigit ? 1 : 0);
        EXPECT_EQ(r["printAsGraphic"].asInt(), e.printAsGraphic ? 1 : 0);
        EXPECT_EQ(r["customFont"].asInt(), e.customFont ? 1 : 0);
        EXPECT_EQ(r["x"].asInt(), e.x);
        EXPECT_EQ(r["y"].asInt(), e.y);
        EXPECT_EQ(r["width"].asInt(), e.width);
        EXPECT_EQ(r["height"].asInt(), e.height);
        EXPECT_EQ(r["narrowBarWidth"].asInt(), e.narrowBarWidth);
        EXPECT_EQ(r["barHeight"].asInt(), e.barHeight);
        EXPECT_EQ(r["rotation"].asInt(), e.rotation);
        EXPECT_EQ(r["textAlignment"].asInt(), e.textAlignment);
        EXPECT_FLOAT_EQ(r["ratio"].asFloat(), e.ratio);
        ExpectFont(r["font"], e.font, e.font.lfHeight);
        EXPECT_EQ(Str(r["symbology"]), e.symbology);
        EXPECT_EQ(Str(r["dataFieldName"]), e.dataFieldName);
        EXPECT_EQ(r["editableInPreview"].asInt(), e.editableInPreview ? 1 : 0);
        EXPECT_EQ(r["keyword"].asInt(), e.keyword ? 1 : 0);
        EXPECT_EQ(r["fixedSize"].asInt(), e.fixedSize ? 1 : 0);
        EXPECT_EQ(Str(r["text"]), e.text);
        break;
    }
    case ElementKind::Barcode2D: {
        const auto& e = dynamic_cast<const DBarcode2D&>(element);
        EXPECT_EQ(type, 9);
        EXPECT_EQ(r["formatString"].asInt(), e.formatString ? 1 : 0);
        EXPECT_EQ(r["printAsGraphic"].asInt(), e.printAsGraphic ? 1 : 0);
        EXPECT_EQ(r["qrAutoExtent"].asInt(), e.qrAutoExtent ? 1 : 0);
        EXPECT_EQ(r["x"].asInt(), e.x);
        EXPECT_EQ(r["y"].asInt(), e.y);
        EXPECT_EQ(r["width"].asInt(), e.width);
        EXPECT_EQ(r["height"].asInt(), e.height);
        EXPECT_EQ(r["rotation"].asInt(), e.rotation);
        EXPECT_EQ(r["moduleWidth"].asInt(), e.moduleWidth);
        EXPECT_EQ(r["moduleHeight"].asInt(), e.moduleHeight);
        EXPECT_EQ(r["qrLevel"].asInt(), e.qrErrorLevel);
        EXPECT_EQ(r["qrVersion"].asInt(), e.qrVersion);
        EXPECT_EQ(r["qrMask"].asInt(), e.qrMask);
        EXPECT_EQ(Str(r["symbology"]), e.symbology);
        EXPECT_EQ(Str(r["dataFieldName"]), e.dataFieldName);
        EXPECT_EQ(r["editableInPreview"].asInt(), e.editableInPreview ? 1 : 0);
        EXPECT_EQ(r["keyword"].asInt(), e.keyword ? 1 : 0);
        EXPECT_EQ(r["fixedSize"].asInt(), e.fixedSize ? 1 : 0);
        EXPECT_EQ(Str(r["text"]), e.text);
        EXPECT_EQ(r["logoIsPng"].asBool(), e.logo != nullptr);
        break;
    }
    case ElementKind::Path: {
        const auto& e = dynamic_cast<const DPath&>(element);
        EXPECT_EQ(type, 10);
        EXPECT_EQ(r["x"].asInt(), e.x);
        EXPECT_EQ(r["y"].asInt(), e.y);
        EXPECT_EQ(r["width"].asInt(), e.width);
        EXPECT_EQ(r["height"].asInt(), e.height);
        EXPECT_EQ(r["rotation"].asInt(), e.rotation);
        EXPECT_EQ(r["fillColor"].asUInt(), e.fillColor);
        EXPECT_EQ(r["backgroundColor"].asInt(), e.backgroundColor);
        ASSERT_TRUE(e.path);
        ASSERT_EQ(r["pointCount"].asUInt(), e.path->size());
        for (Json::ArrayIndex i = 0; i < e.path->size(); ++i) {
            const PathPoint& p = (*e.path)[i];
            EXPECT_EQ(r["points"][i][0].asInt(), p.type);
            EXPECT_FLOAT_EQ(r["points"][i][1].asFloat(), p.x);
            EXPECT_FLOAT_EQ(r["points"][i][2].asFloat(), p.y);
        }
        break;
    }
    case ElementKind::WordArt: {
        const auto& e = dynamic_cast<const DWordArt&>(element);
        EXPECT_EQ(type, 11);
        EXPECT_EQ(r["hollow"].asInt(), e.hollow ? 1 : 0);
        EXPECT_EQ(r["warpStyle"].asInt(), e.warpStyle);
        EXPECT_EQ(r["x"].asInt(), e.x);
        EXPECT_EQ(r["y"].asInt(), e.y);
        EXPECT_EQ(r["width"].asInt(), e.width);
        EXPECT_EQ(r["height"].asInt(), e.height);
        EXPECT_EQ(r["rotation"].asInt(), e.rotation);
        EXPECT_EQ(r["fontColor"].asUInt(), e.fontColor);
        EXPECT_EQ(r["arcAngle"].asInt(), e.arcAngle);
        EXPECT_EQ(r["outlineWidth"].asInt(), e.outlineWidth);
        ExpectFont(r["font"], e.font, e.font.lfHeight);
        EXPECT_EQ(Str(r["text"]), e.text);
        break;
    }
    default:
        ADD_FAILURE() << "no check for kind " << static_cast<int>(element.GetKind());
    }
}

TEST(ZlfPythonReader, EveryFieldOfEveryKind) {
    if (!testsupport::haveProgram("python3"))
        GTEST_SKIP() << "python3 not installed";
    DPaper paper;
    FillPaper(paper);
    ElementMap map;
    FillAllKinds(paper, map);
    const Json::Value root = ReadWithPython(Encode(paper, map));

    EXPECT_EQ(root["version"].asInt(), 6);
    const Json::Value& p = root["paper"];
    EXPECT_EQ(p["leftMargin"].asInt(), paper.leftMargin);
    EXPECT_EQ(p["topMargin"].asInt(), paper.topMargin);
    EXPECT_EQ(p["rightMargin"].asInt(), paper.rightMargin);
    EXPECT_EQ(p["bottomMargin"].asInt(), paper.bottomMargin);
    EXPECT_EQ(p["labelWidth"].asInt(), paper.labelWidth);
    EXPECT_EQ(p["labelHeight"].asInt(), paper.labelHeight);
    EXPECT_EQ(p["rows"].asInt(), paper.rows);
    EXPECT_EQ(p["columns"].asInt(), paper.columns);
    EXPECT_EQ(p["rowGap"].asInt(), paper.rowGap);
    EXPECT_EQ(p["columnGap"].asInt(), paper.columnGap);
    EXPECT_EQ(p["dpi"].asInt(), paper.dpi);
    EXPECT_EQ(p["backgroundColor"].asInt(), paper.backgroundColor);
    EXPECT_EQ(p["cornerRadius"].asInt(), paper.cornerRadius);
    EXPECT_EQ(p["backgroundPattern"].asInt(), paper.backgroundPattern);
    EXPECT_EQ(p["horizontalOffset"].asInt(), paper.horizontalOffset);
    EXPECT_EQ(p["verticalOffset"].asInt(), paper.verticalOffset);
    EXPECT_EQ(Str(p["labelId"]), paper.labelId);
    EXPECT_EQ(Str(p["printerLanguage"]), paper.printerLanguage);

    // Bound elements in table order, one entry each, plain UTF-8 in the styled layout.
    EXPECT_EQ(root["dataKeyText"].asString(),
              "[ \"名称\", \"名称\", \"图片\", \"条码\", \"名称\" ]\n");

    const Json::Value& records = root["records"];
    ASSERT_EQ(records.size(), map.size());
    Json::ArrayIndex i = 0;
    for (const auto& [id, e] : map) {
        SCOPED_TRACE(static_cast<int>(e->GetKind()));
        ExpectRecord(records[i++], *e);
    }
}

TEST(ZlfPythonReader, DecodedFileWritesTheSameFields) {
    if (!testsupport::haveProgram("python3"))
        GTEST_SKIP() << "python3 not installed";
    DPaper paper;
    FillPaper(paper);
    ElementMap map;
    FillAllKinds(paper, map);
    auto d = Decode(Encode(paper, map));
    ASSERT_EQ(d->status, ZLFStatus::Ok);
    const Json::Value root = ReadWithPython(Encode(d->paper, d->elements));
    const Json::Value& records = root["records"];
    ASSERT_EQ(records.size(), map.size());
    Json::ArrayIndex i = 0;
    for (const auto& [id, e] : map)
        ExpectRecord(records[i++], *e);
}

} // namespace
