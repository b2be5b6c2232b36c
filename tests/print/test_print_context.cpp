#include "print/ZLFContext.h"
#include "tests/print/RecordingEncoder.h"
#include "tests/print/ZlfTestBuilder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrix;
using namespace zlftest;

namespace {

// At 254 DPI one dot is a tenth of a millimetre: file values / 10.
Builder Label254() {
    Builder b;
    b.paper.dpi = 254;
    b.paper.width = 500; // 50 dots
    b.paper.height = 300;
    return b;
}

Text BoundText(const char* key, int x, int y, const char* designed = "designed") {
    Text t;
    t.x = x;
    t.y = y;
    t.dataKey = QString::fromUtf8(key);
    t.text = QString::fromUtf8(designed);
    return t;
}

class PrintContext : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = ZLFParser::SetEncoderFactory(&RecordingEncoder::Factory);
        RecordingEncoder::Log().clear();
    }
    void TearDown() override {
        ZLFParser::SetEncoderFactory(previous_);
        EXPECT_EQ(RecordingEncoder::Live(), 0) << "an encoder outlived its page";
    }

    ZLFContext& Load(const Builder& b) {
        const QByteArray bytes = b.Build();
        ZLFContext& ctx = ZLFContext::Instance();
        EXPECT_EQ(ctx.Load(bytes.constData(), static_cast<int>(bytes.size())), 0);
        return ctx;
    }

    int Encode(const char* json, bool defaults = false, bool stamp = false, int copies = 1) {
        RecordingEncoder::Log().clear();
        out_.clear();
        return ZLFContext::Instance().parser.EncodePrintJob(defaults, copies, json, out_, stamp);
    }

    QString LastError() const { return ZLFContext::Instance().parser.lastError; }

    std::vector<char> out_;
    EncoderFactory previous_ = nullptr;
};

struct Placed {
    std::string op;
    int x, y;
    QString text;
    friend bool operator==(const Placed&, const Placed&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Placed& p) {
        return os << p.op << "@" << p.x << "," << p.y << " '" << p.text.toStdString() << "'";
    }
};

std::vector<Placed> Calls() {
    std::vector<Placed> out;
    for (const EncodedCall& c : RecordingEncoder::Elements())
        out.push_back({c.op, c.x, c.y, c.text});
    return out;
}

} // namespace

TEST_F(PrintContext, LoadFailuresClearTheLabel) {
    Builder good = Label254();
    good.Add(Line{});
    ZLFContext& ctx = Load(good);
    ctx.message = u"previous"_qs;
    const QByteArray bytes = good.Build();

    // Load succeeds without touching the message.
    EXPECT_EQ(ctx.Load(bytes.constData(), static_cast<int>(bytes.size())), 0);
    EXPECT_EQ(ctx.message, u"previous"_qs);

    QByteArray badTag = bytes;
    badTag[1] = 'X';
    EXPECT_EQ(ctx.Load(badTag.constData(), static_cast<int>(badTag.size())), -1);
    EXPECT_EQ(ctx.result, -1);
    EXPECT_EQ(ctx.message, u"加载失败：ZLF格式不正确！"_qs);
    EXPECT_EQ(Encode("{}"), -1);
    EXPECT_EQ(LastError(), u"没有打印元素"_qs);

    const QByteArray longer = bytes + QByteArray(1, '\0');
    ctx.message.clear();
    EXPECT_EQ(ctx.Load(longer.constData(), static_cast<int>(longer.size())), -1);
    EXPECT_EQ(ctx.message, u"加载失败：ZLF格式不正确！"_qs);

    Builder v5 = good, v7 = good;
    v5.version = 5;
    v7.version = 7;
    const QByteArray b5 = v5.Build(), b7 = v7.Build();
    ctx.message.clear();
    EXPECT_EQ(ctx.Load(b5.constData(), static_cast<int>(b5.size())), -2);
    EXPECT_EQ(ctx.message, u"加载失败：ZLF格式不正确！"_qs);
    ctx.message.clear();
    EXPECT_EQ(ctx.Load(b7.constData(), static_cast<int>(b7.size())), 0);
    EXPECT_TRUE(ctx.message.isEmpty());
    EXPECT_TRUE(ctx.parser.elements.empty());
    EXPECT_EQ(ctx.Load(nullptr, 0), -1);
}

TEST_F(PrintContext, EncodeFailures) {
    Builder one = Label254();
    one.Add(BoundText("k", 0, 0));
    Load(one);
    struct Case {
        const char* json;
        int copies;
        int result;
        const char16_t* error;
    } singleLabel[] = {
        {"not json", 0, -1, u"打印份数不正确"}, // copies are checked before the data
        {"{}", -2, -1, u"打印份数不正确"},
        {"{\"k\":", 1, -2, u"JSON格式不正确"},
        {"[{\"k\":\"v\"}]", 1, -3, u"打印数据必须的JSON对象"},
        {"5", 1, -3, u"打印数据必须的JSON对象"},
        {"\"text\"", 1, -3, u"打印数据必须的JSON对象"},
    };
    for (const Case& c : singleLabel) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(Encode(c.json, false, false, c.copies), c.result);
        EXPECT_EQ(LastError(), QString::fromUtf16(c.error));
    }
    // Nesting deeper than the JSON reader allows is bad JSON, not a crash.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_EQ(Encode(deep.c_str()), -2);

    Builder multi = Label254();
    multi.paper.columns = 2;
    multi.Add(BoundText("k", 0, 0));
    Load(multi);
    EXPECT_EQ(Encode("5"), -3);
    EXPECT_EQ(LastError(), u"打印数据必须的JSON对象或JSON对象数组"_qs);
    EXPECT_EQ(Encode("true"), -3);
}

TEST_F(PrintContext, MultiLabelLayout) {
    Builder b = Label254();
    b.paper.columns = 2;
    b.paper.rows = 3;
    b.paper.columnGap = 20; // 2 dots
    b.paper.rowGap = 10;    // 1 dot
    b.paper.left = 30;      // 3 dots
    b.paper.top = 40;       // 4 dots
    b.Add(BoundText("n", 100, 200));
    b.paper.language = u"PPLB"_qs;
    Load(b);
    auto place = [](int i) {
        return Placed{"text", 10 + (i % 2) * 52 + 3, 20 + (i / 2) * 31 + 4, QString::number(i)};
    };

    std::string ten = "[";
    for (int i = 0; i < 10; ++i)
        ten += (i ? "," : "") + std::string("{\"n\":\"") + std::to_string(i) + "\"}";
    ten += "]";
    ASSERT_EQ(Encode(ten.c_str(), false, false, 3), 0);
    EXPECT_EQ(RecordingEncoder::LastCopies(), 3);
    EXPECT_EQ(RecordingEncoder::LastLanguage(), u"PPLB"_qs);
    std::vector<Placed> expected;
    for (int i = 0; i < 6; ++i)
        expected.push_back(place(i));
    EXPECT_EQ(Calls(), expected);
    EXPECT_EQ(Calls()[4], (Placed{"text", 13, 86, u"4"_qs})); // column 0, row 2
    EXPECT_EQ(RecordingEncoder::Log().front().op, "begin");
    EXPECT_EQ(RecordingEncoder::Log().back().op, "end");
    EXPECT_EQ(out_, (std::vector<char>{'o', 'k'}));

    // A partial page: the other places stay empty.
    ASSERT_EQ(Encode(R"([{"n":"0"},{"n":"1"}])"), 0);
    EXPECT_EQ(Calls(), (std::vector<Placed>{place(0), place(1)}));

    // No data: a page without labels.
    ASSERT_EQ(Encode(""), 0);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(RecordingEncoder::Log().size(), 2u);
    ASSERT_EQ(Encode(nullptr), 0);
    EXPECT_TRUE(Calls().empty());

    // A single record given as an object goes once, at the margins.
    ASSERT_EQ(Encode(R"({"n":"0"})"), 0);
    EXPECT_EQ(Calls(), (std::vector<Placed>{place(0)}));

    // Array elements that are not objects bind nothing; with defaults the designed text.
    ASSERT_EQ(Encode(R"([1, "x", null])", true), 0);
    EXPECT_EQ(Calls().size(), 3u);
    EXPECT_EQ(Calls()[2].text, u"designed"_qs);

    // Everything moved back after the page.
    const auto& text = static_cast<const KLabel&>(*ZLFContext::Instance().parser.elements[0]);
    EXPECT_EQ(text.x, 10);
    EXPECT_EQ(text.y, 20);
}

TEST_F(PrintContext, ZeroColumnsCountAsOne) {
    Builder b = Label254();
    b.paper.columns = 0;
    b.paper.rows = 2;
    b.Add(BoundText("n", 0, 0));
    Load(b);
    ASSERT_EQ(Encode(R"([{"n":"a"},{"n":"b"},{"n":"c"}])"), 0);
    EXPECT_EQ(Calls(), (std::vector<Placed>{{"text", 0, 0, u"a"_qs}, {"text", 0, 30, u"b"_qs}}));
}

TEST_F(PrintContext, NumbersStringsAndDefaults) {
    Builder b = Label254();
    b.Add(BoundText("n", 0, 0));
    Text fixed;
    fixed.text = u"fixed"_qs;
    b.Add(fixed);
    Text format = BoundText("batch", 0, 0, "Batch {0} {\"lot\"}");
    format.formatString = true;
    b.Add(format);
    Text emptyDesigned = BoundText("e", 0, 0, "");
    b.Add(emptyDesigned);
    Load(b);
    struct Case {
        const char* json;
        bool defaults;
        std::vector<QString> texts;
    } cases[] = {
        {R"({"n":5,"batch":"A12","lot":"L"})", false, {u"fixed"_qs, u"Batch A12 L"_qs}},
        {R"({"n":5})", true, {u"designed"_qs, u"fixed"_qs, u"Batch  "_qs}},
        {R"({"n":"5","e":""})", false, {u"5"_qs, u"fixed"_qs, u"Batch  "_qs}},
        {R"({"n":null,"batch":7})", true, {u"designed"_qs, u"fixed"_qs, u"Batch  "_qs}},
        {"", false, {u"fixed"_qs, u"Batch  "_qs}},
        {"", true, {u"designed"_qs, u"fixed"_qs, u"Batch  "_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.json) + (c.defaults ? " defaults" : ""));
        ASSERT_EQ(Encode(c.json, c.defaults), 0);
        std::vector<QString> texts;
        for (const Placed& p : Calls())
            texts.push_back(p.text);
        EXPECT_EQ(texts, c.texts);
    }
    // The designed texts are never changed by printing.
    const auto& t = static_cast<const KLabel&>(*ZLFContext::Instance().parser.elements[2]);
    EXPECT_EQ(t.designedText, u"Batch {0} {\"lot\"}"_qs);
}

TEST_F(PrintContext, InvalidBarcodeContentIsSkippedAndElementStaysInPlace) {
    Builder b = Label254();
    b.paper.columns = 2;
    Barcode code;
    code.symbology = u"Code 39"_qs;
    code.dataKey = u"c"_qs;
    code.text = u"DESIGNED"_qs;
    code.x = 50;
    code.y = 60;
    b.Add(code);
    Barcode unbound = code;
    unbound.dataKey.clear();
    unbound.text = u"lower"_qs; // not valid Code 39: never printed
    b.Add(unbound);
    Line hidden;
    hidden.printable = false;
    hidden.x1 = 70;
    b.Add(hidden);
    Load(b);
    ASSERT_EQ(Encode(R"([{"c":"abc"},{"c":"ABC"}])"), 0);
    EXPECT_EQ(Calls(), (std::vector<Placed>{{"barcode", 55, 6, u"ABC"_qs}}));
    ASSERT_EQ(Encode(R"([{"c":5},{}])", true), 0);
    EXPECT_EQ(Calls(), (std::vector<Placed>{{"barcode", 5, 6, u"DESIGNED"_qs},
                                            {"barcode", 55, 6, u"DESIGNED"_qs}}));
    const auto& parser = ZLFContext::Instance().parser;
    EXPECT_EQ(static_cast<const KBarcode&>(*parser.elements[0]).x, 5);
    EXPECT_EQ(static_cast<const KLine&>(*parser.elements[2]).x1, 7);
}

TEST_F(PrintContext, StampInEveryLabel) {
    Builder b = Label254();
    b.paper.columns = 3;
    b.paper.rows = 2;
    b.paper.left = 100; // 10 dots
    b.Add(Line{});
    Load(b);
    ASSERT_EQ(Encode("[{},{},{},{},{},{}]", false, true), 0);
    std::vector<Placed> stamps;
    for (const Placed& p : Calls())
        if (p.op == "text")
            stamps.push_back(p);
    ASSERT_EQ(stamps.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(stamps[static_cast<size_t>(i)],
                  (Placed{"text", 10 + 10 + (i % 3) * 50, 10 + (i / 3) * 30, u"Lumetta"_qs}));
    // Stamp comes after the elements of its label.
    EXPECT_EQ(Calls()[1].op, "text");
    const KLabel& stamp = ZLFContext::Instance().parser.stampText;
    EXPECT_EQ(stamp.x, 10);
    EXPECT_EQ(stamp.font.faceName(), u"宋体");
    ASSERT_EQ(Encode("[{}]", false, false), 0);
    EXPECT_EQ(Calls().size(), 1u);
}

TEST_F(PrintContext, KeyFields) {
    Builder b = Label254();
    Text t1 = BoundText("first", 0, 0);
    t1.keyword = true;
    Barcode code;
    code.dataKey = u"second"_qs;
    code.keyword = true;
    Code2D qr;
    qr.dataKey = u"first"_qs;
    qr.keyword = true;
    Text noKey;
    noKey.keyword = true; // no data key: not a key field
    Text notKeyword = BoundText("other", 0, 0);
    b.Add(noKey).Add(t1).Add(notKeyword).Add(code).Add(qr);
    ZLFContext& ctx = Load(b);
    EXPECT_EQ(ctx.parser.keyFields, (std::vector<QString>{u"first"_qs, u"second"_qs, u"first"_qs}));
    QString key;
    EXPECT_TRUE(ctx.GetKeyField(key));
    EXPECT_EQ(key, u"first"_qs);

    Builder none = Label254();
    none.Add(notKeyword);
    Load(none);
    key = u"kept"_qs;
    EXPECT_FALSE(ctx.GetKeyField(key));
    EXPECT_EQ(key, u"kept"_qs);
}

TEST_F(PrintContext, ImagesAnd2DCodes) {
    Builder b = Label254();
    Image bound;
    bound.dataKey = u"pic"_qs;
    bound.picture = QByteArray("designed-png");
    b.Add(bound);
    Image plain;
    plain.picture = QByteArray("plain");
    b.Add(plain);
    Code2D qr;
    qr.dataKey = u"q"_qs;
    qr.formatString = true;
    qr.text = u"ID:{0}"_qs;
    b.Add(qr);
    Load(b);
    auto pictures = [] {
        std::vector<QByteArray> out;
        for (const EncodedCall& c : RecordingEncoder::Elements())
            if (c.op == "image")
                out.push_back(c.picture);
        return out;
    };
    ASSERT_EQ(Encode(R"({"pic":"SGVsbG8=","q":"42"})"), 0);
    EXPECT_EQ(pictures(), (std::vector<QByteArray>{"Hello", "plain"}));
    EXPECT_EQ(Calls().back(), (Placed{"barcode2d", 0, 0, u"ID:42"_qs}));
    ASSERT_EQ(Encode(R"({"pic":""})"), 0);
    EXPECT_EQ(pictures(), (std::vector<QByteArray>{"plain"}));
    ASSERT_EQ(Encode(R"({"pic":5})", true), 0);
    EXPECT_EQ(pictures(), (std::vector<QByteArray>{"designed-png", "plain"}));
    // A boolean counts as the text "true".
    ASSERT_EQ(Encode(R"({"pic":true})"), 0);
    EXPECT_EQ(pictures(), (std::vector<QByteArray>{QByteArray::fromBase64("true"), "plain"}));
    // The designed picture is back after the record.
    const auto& image = static_cast<const KImage&>(*ZLFContext::Instance().parser.elements[0]);
    EXPECT_EQ(image.pictureToPrint, QByteArray("designed-png"));
}

TEST_F(PrintContext, EveryKindReachesItsOperation) {
    Builder b = Label254();
    b.Add(Line{}).AddShape(2, Shape{}).Add(Box{}).AddShape(4, Shape{}).Add(Table{});
    Image image;
    image.picture = "x";
    b.Add(image);
    Text text;
    text.text = u"t"_qs;
    b.Add(text);
    Barcode code;
    code.text = u"123"_qs;
    b.Add(code);
    Code2D qr;
    qr.text = u"q"_qs;
    b.Add(qr).Add(PathRec{}).Add(WordArt{});
    b.Add(99, QByteArray(8, '\0')); // an unknown record type is skipped
    PathRec empty;
    empty.points.clear();
    b.Add(empty); // a path without points is skipped
    ZLFContext& ctx = Load(b);
    ASSERT_EQ(ctx.parser.elements.size(), 11u);
    ASSERT_EQ(Encode(""), 0);
    std::vector<std::string> ops;
    std::vector<int> types;
    for (const EncodedCall& c : RecordingEncoder::Elements()) {
        ops.push_back(c.op);
        types.push_back(c.type);
    }
    EXPECT_EQ(ops, (std::vector<std::string>{"line", "ellipse", "box", "diamond", "table", "image",
                                             "text", "barcode", "barcode2d", "path", "wordart"}));
    EXPECT_EQ(types, (std::vector<int>{1, 4, 5, 9, 6, 2, 3, 7, 8, 10, 11}));
}

TEST_F(PrintContext, OutputOperationsReportEncodeAndPortResults) {
    Builder b = Label254();
    b.Add(BoundText("k", 0, 0));
    ZLFContext& ctx = Load(b);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"page.prn"_qs);

    // PrintToFile prints default values: the unbound text goes with its designed content.
    EXPECT_EQ(ctx.PrintToFile(0, path, "{}", 0, 2), 0);
    EXPECT_EQ(ctx.result, 0);
    EXPECT_EQ(ctx.message, u"打印成功！"_qs);
    EXPECT_EQ(RecordingEncoder::LastCopies(), 2);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].text, u"designed"_qs);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("ok"));

    EXPECT_EQ(ctx.PrintToFile(0, dir.filePath(u"missing/page.prn"_qs), "{}", 0, 1), -62);
    EXPECT_EQ(ctx.message, u"打印失败：无法写入文件！"_qs);

    // An encoding failure gives each port's own code and the parser's reason.
    EXPECT_EQ(ctx.PrintToFile(0, path, "{}", 0, 0), -61);
    EXPECT_EQ(ctx.message, u"打印失败：打印份数不正确"_qs);
    EXPECT_EQ(ctx.PrintToLpt(false, false, "[1]", 0, 1, u"LPT9"_qs), -71);
    EXPECT_EQ(ctx.message, u"打印失败：打印数据必须的JSON对象"_qs);
    EXPECT_EQ(ctx.PrintToCom(false, false, "{", 0, 1, u"COM9"_qs, 9600, 8, 0, 0), -71);
    EXPECT_EQ(ctx.message, u"打印失败：JSON格式不正确"_qs);
    EXPECT_EQ(ctx.PrintToNetwork(false, false, "{}", 0, 0, u"127.0.0.1"_qs, 9100), -81);
    EXPECT_EQ(ctx.PrintToUsb(false, false, "{}", 0, 0, u"/dev/usb/lp9"_qs), -91);
    EXPECT_EQ(ctx.result, -91);
    // The port's own failure once the page is encoded.
    EXPECT_EQ(ctx.PrintToNetwork(false, false, "{}", 0, 1, u"printer.local"_qs, 9100), -84);
}
