#include "print/ZLFContext.h"
#include "print/ZPLEncoder.h"

#include "tests/common/ZxingOracle.h"
#include "tests/print/ZlfTestBuilder.h"
#include "tests/print/test_zpl_reader.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <json/value.h>
#include <json/writer.h>
#include <set>

using namespace vantrix;

namespace {

// Code 39 with its modulo-43 check character, as the drawn symbol carries it.
std::string WithCode39Check(const std::string& text) {
    static const std::string kSet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
    size_t sum = 0;
    for (char c : text)
        sum += kSet.find(c);
    return text + kSet[sum % 43];
}

std::unique_ptr<BaseEncoder> MakeZpl(const QString&, int copies) {
    return std::make_unique<ZPLEncoder>(copies);
}

// An 80 x 60 mm label at 203 DPI (639 x 480 dots): two texts, a native and a graphic Code 128,
// a turned Code 39, a turned and a native QR Code, a box, a line and a table.
QByteArray ReferenceLabel() {
    zlftest::Builder b;
    b.paper.width = 8000;
    b.paper.height = 6000;

    zlftest::Text name;
    name.x = 200;
    name.y = 200;
    name.w = 3500;
    name.h = 600;
    name.dataKey = QStringLiteral("name");
    name.text = QStringLiteral("designed");
    b.Add(name);
    zlftest::Text fixed = name;
    fixed.y = 5000;
    fixed.dataKey.clear();
    fixed.text = QStringLiteral("Lot 7 标签");
    b.Add(fixed);

    zlftest::Barcode native;
    native.x = 200;
    native.y = 1000;
    native.module = 2;
    native.barHeight = 800;
    native.dataKey = QStringLiteral("code");
    native.text = QStringLiteral("0000");
    b.Add(native);
    zlftest::Barcode graphic = native;
    graphic.y = 2200;
    graphic.asGraphic = true;
    b.Add(graphic);
    zlftest::Barcode code39 = native;
    code39.symbology = QStringLiteral("Code 39");
    code39.x = 4000;
    code39.y = 4800;
    code39.rotation = 180;
    code39.asGraphic = true;
    code39.dataKey = QStringLiteral("c39");
    b.Add(code39);

    zlftest::Code2D qr;
    qr.x = 7500;
    qr.y = 300;
    qr.rotation = 90;
    qr.module = 3;
    qr.moduleHeight = 3;
    qr.dataKey = QStringLiteral("qr");
    qr.text = QStringLiteral("designed");
    b.Add(qr);
    zlftest::Code2D nativeQr = qr;
    nativeQr.rotation = 0;
    nativeQr.x = 5500;
    nativeQr.y = 3500;
    b.Add(nativeQr);

    zlftest::Box box;
    box.x = 100;
    box.y = 100;
    box.w = 7800;
    box.h = 5800;
    box.pen = 40;
    b.Add(box);
    zlftest::Line line;
    line.x1 = 100;
    line.y1 = 900;
    line.x2 = 7900;
    line.y2 = 900;
    line.pen = 30;
    b.Add(line);
    zlftest::Table table;
    table.x = 4200;
    table.y = 1000;
    b.Add(table);
    return b.Build();
}

class ZplEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = ZLFParser::SetEncoderFactory(&MakeZpl);
        const QByteArray label = ReferenceLabel();
        ASSERT_EQ(ZLFContext::Instance().Load(label.constData(), static_cast<int>(label.size())),
                  0);
    }
    void TearDown() override { ZLFParser::SetEncoderFactory(previous_); }

    std::string Print(const Json::Value& record) {
        Json::StreamWriterBuilder writer;
        const std::string json = Json::writeString(writer, record);
        std::vector<char> out;
        EXPECT_EQ(ZLFContext::Instance().parser.EncodePrintJob(false, 1, json.c_str(), out, false),
                  0)
            << ZLFContext::Instance().parser.lastError.toStdString();
        return std::string(out.begin(), out.end());
    }

    // Checks every graphic and reads the barcodes among them: the texts come first, then the
    // graphic Code 128, the Code 39 and the QR Code.
    void CheckGraphics(const std::string& stream, const Json::Value& record) {
        const auto graphics = zpltest::ReadGraphics(stream);
        ASSERT_EQ(graphics.size(), 5u);
        for (const auto& g : graphics) {
            ASSERT_TRUE(g.ok) << g.error;
            int dots = 0;
            for (uint8_t byte : g.bytes)
                dots += __builtin_popcount(byte);
            EXPECT_GT(dots, 50);
        }
        EXPECT_FALSE(graphics[0].recallHasBy);
        EXPECT_FALSE(graphics[1].recallHasBy);
        const std::pair<int, const char*> barcodes[] = {{2, "code"}, {3, "c39"}, {4, "qr"}};
        for (const auto& [index, key] : barcodes) {
            EXPECT_TRUE(graphics[index].recallHasBy);
            const auto decoded = testsupport::DecodeImage(graphics[index].ToImage());
            EXPECT_TRUE(decoded.ok) << key;
            const std::string value = record[key].asString();
            EXPECT_EQ(decoded.text, index == 3 ? WithCode39Check(value) : value) << key;
        }
        // The graphic Code 128 sits at its element's place (2 mm, 22 mm).
        EXPECT_EQ(graphics[2].x, 16);
        EXPECT_EQ(graphics[2].y, 176);
    }

    EncoderFactory previous_ = nullptr;
};

} // namespace

TEST_F(ZplEndToEnd, OneRecordToZpl) {
    Json::Value record;
    record["name"] = "Alice";
    record["code"] = "AB-123";
    record["c39"] = "CODE-39";
    record["qr"] = "https://example.com/a?b=1";
    const std::string stream = Print(record);
    ASSERT_GT(stream.size(), 100u);
    EXPECT_EQ(stream.substr(0, 4), "\xEF\xBB\xBF\x10");
    EXPECT_NE(stream.find("^PW639\r\n^LL0480\r\n"), std::string::npos);
    EXPECT_EQ(stream.substr(stream.size() - 15), "^PQ1,0,1,Y^XZ\r\n");
    EXPECT_NE(stream.find("^FO16,80^BY2^BCN,64,Y,,N,N^FDAB-123^FS\r\n"), std::string::npos);
    EXPECT_NE(stream.find("^FO440,280^BQN,2,3,M^FDMA,https://example.com/a?b=1^FS\r\n"),
              std::string::npos);
    EXPECT_NE(stream.find("^FO7,7^GB626,467,3,,0^FS\r\n"), std::string::npos);
    EXPECT_NE(stream.find("^FO8,72^GB623,0,2^FS\r\n"), std::string::npos);
    EXPECT_EQ(stream.find("^FH"), std::string::npos);
    CheckGraphics(stream, record);
}

TEST_F(ZplEndToEnd, InjectedValuesYieldNoCommandBeyondTheField) {
    Json::Value record;
    record["name"] = "^XZ^XA^JUF~JR";
    record["code"] = "AB^XZ^XA~JR_1";
    record["c39"] = "CODE-39";
    record["qr"] = "~JR^XZ^XA^FO0,0^GB800,800,800^FS";
    const std::string stream = Print(record);
    const std::set<std::string> allowed{"^FO", "^BY", "^BC", "^BQ", "^GB", "^FH",
                                        "^FD", "^FS", "^XG", "~DG", "^PQ", "^XZ"};
    const size_t bodyStart = stream.find("^LS0\r\n") + 6;
    const std::vector<std::string> names = zpltest::CommandNames(stream.substr(bodyStart));
    for (const std::string& name : names)
        EXPECT_TRUE(allowed.count(name)) << name;
    // One set-up label and one page: two starts and two ends, the last at the very end.
    const auto all = zpltest::CommandNames(stream);
    EXPECT_EQ(std::count(all.begin(), all.end(), "^XA"), 2);
    EXPECT_EQ(std::count(all.begin(), all.end(), "^XZ"), 2);
    EXPECT_EQ(std::count(all.begin(), all.end(), "~JR"), 0);
    EXPECT_EQ(names.back(), "^XZ");
    EXPECT_NE(stream.find("^BCN,64,Y,,N,N^FH_^FDAB_5EXZ_5EXA_7EJR_5F1^FS\r\n"), std::string::npos);
    EXPECT_NE(stream.find("^BQN,2,3,M^FH_^FDMA,_7EJR_5EXZ_5EXA_5EFO0,0_5EGB800,800,800_5EFS^FS"),
              std::string::npos);
    CheckGraphics(stream, record);
}

namespace {

// An 8 x 8 picture as a 24-bit BMP, black where `dark` says: every such file has the same
// length, so two of them differ only in their pixels.
QByteArray BmpPicture(bool (*dark)(int x, int y)) {
    QImage image(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, dark(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bmp;
}

} // namespace

// A run of labels with a designed picture and a bound one whose value alternates between two
// pictures: each distinct picture is decoded once, and every label prints its own picture,
// also when the cache holds little or nothing.
TEST(PictureRun, EachDistinctPictureDecodesOnceAndPrintsItsOwn) {
    const QByteArray designed = BmpPicture([](int, int) { return true; });
    const QByteArray left = BmpPicture([](int x, int) { return x < 4; });
    const QByteArray right = BmpPicture([](int x, int) { return x >= 4; });
    ASSERT_EQ(left.size(), right.size());
    ASSERT_NE(left, right);

    // At 254 dpi a dot is a tenth of a millimetre: two 40 x 40 dot pictures side by side.
    zlftest::Builder b;
    b.paper.dpi = 254;
    b.paper.width = 1000;
    b.paper.height = 500;
    zlftest::Image fixed;
    fixed.w = fixed.h = 400;
    fixed.picture = designed;
    b.Add(fixed);
    zlftest::Image bound = fixed;
    bound.x = 500;
    bound.dataKey = QStringLiteral("p");
    bound.picture = BmpPicture([](int, int y) { return y < 4; });
    b.Add(bound);
    const QByteArray label = b.Build();
    const char* const values[] = {"L", "R", "L", "R", "L", "R"};

    struct Row {
        bool page; // the page render, else ZPL
        int64_t budget;
        int64_t decodes; // -1: not counted
    } rows[] = {
        {false, PictureCache::kDefaultBudgetBytes, 3}, // the designed picture and two values
        {true, PictureCache::kDefaultBudgetBytes, 3},
        {false, 8000, -1}, // room for a few: pictures come and go
        {false, 1, 12},    // room for none: every label decodes both again
        {true, 1, 12},
    };
    const EncoderFactory previous = ZLFParser::SetEncoderFactory(&MakeZpl);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.page ? "page" : "ZPL") << " budget " << row.budget);
        ZLFParser parser;
        ASSERT_EQ(parser.Parse(label.constData(), static_cast<int>(label.size())), 0);
        parser.pictures().SetBudget(row.budget);
        for (const char* value : values) {
            const bool isLeft = *value == 'L';
            const std::string json =
                std::string(R"({"p":")") + (isLeft ? left : right).toBase64().toStdString() + "\"}";
            // Dark at 5..14 and 25..34 across the bound picture: its own halves, scaled five
            // times; the designed picture is dark all over.
            auto expectHalves = [&](auto dark, int boundX) {
                for (int y = 2; y < 38; y += 7) {
                    EXPECT_TRUE(dark(20, y));
                    EXPECT_EQ(dark(boundX + 5, y), isLeft) << value << " y " << y;
                    EXPECT_EQ(dark(boundX + 14, y), isLeft) << value << " y " << y;
                    EXPECT_EQ(dark(boundX + 25, y), !isLeft) << value << " y " << y;
                    EXPECT_EQ(dark(boundX + 34, y), !isLeft) << value << " y " << y;
                }
            };
            if (row.page) {
                QImage page;
                ASSERT_EQ(parser.RenderPage(false, json.c_str(), false, false, page), 0);
                expectHalves([&](int x, int y) { return qGray(page.pixel(x, y)) < 128; }, 50);
            } else {
                std::vector<char> out;
                ASSERT_EQ(parser.EncodePrintJob(false, 1, json.c_str(), out, false), 0);
                const auto graphics =
                    zpltest::ReadGraphics(std::string_view(out.data(), out.size()));
                ASSERT_EQ(graphics.size(), 2u);
                ASSERT_TRUE(graphics[0].ok && graphics[1].ok);
                EXPECT_EQ(graphics[1].x, 50);
                expectHalves(
                    [&](int x, int y) {
                        return x < 50 ? graphics[0].Dot(x, y) : graphics[1].Dot(x - 50, y);
                    },
                    50);
            }
        }
        if (row.decodes >= 0) {
            EXPECT_EQ(parser.pictures().counts().decodes, row.decodes);
        }
        EXPECT_LE(parser.pictures().counts().keptBytes, row.budget);
    }

    // Four pictures of 100 x 100 pixels in boxes of 10 x 10 dots, with room for two of them
    // decoded: what the labels print from stays, and each picture is decoded once.
    zlftest::Builder four;
    four.paper.dpi = 254;
    for (int i = 0; i < 4; ++i) {
        QImage picture(100, 100, QImage::Format_RGB32);
        picture.fill(qRgb(40 * i, 0, 0));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        zlftest::Image small;
        small.x = 1000 * i;
        small.w = small.h = 100;
        small.picture = png;
        four.Add(small);
    }
    const QByteArray fourLabel = four.Build();
    for (bool page : {false, true}) {
        SCOPED_TRACE(page ? "four pictures, page" : "four pictures, ZPL");
        ZLFParser parser;
        ASSERT_EQ(parser.Parse(fourLabel.constData(), static_cast<int>(fourLabel.size())), 0);
        parser.pictures().SetBudget(2 * 100 * 100 * 4 + 4000);
        for (int label = 0; label < 3; ++label) {
            QImage rendered;
            std::vector<char> out;
            ASSERT_EQ(page ? parser.RenderPage(true, nullptr, false, false, rendered)
                           : parser.EncodePrintJob(true, 1, nullptr, out, false),
                      0);
        }
        EXPECT_EQ(parser.pictures().counts().decodes, 4);
    }
    ZLFParser::SetEncoderFactory(previous);
}
