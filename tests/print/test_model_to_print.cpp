// A label made with the design model and saved as a label file prints through the print
// context: the file writer and the print-side reader agree on every field used here.
#include "model/DBarcode.h"
#include "model/DLabel.h"
#include "model/LabelFile.h"
#include "print/ZLFContext.h"
#include "tests/common/ZxingOracle.h"
#include "tests/print/test_zpl_reader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

using namespace vantrix;

namespace {

template <typename T> T& add(ElementMap& map, std::unique_ptr<T> element) {
    T& ref = *element;
    map[element->GetId()] = std::move(element);
    return ref;
}

QByteArray designedLabel() {
    DPaper paper;
    paper.labelWidth = 8000;
    paper.labelHeight = 5000;
    paper.printerLanguage = QStringLiteral("ZPLII");
    ElementMap elements;

    auto& qr = add(elements, std::make_unique<DBarcode2D>(&paper));
    qr.SetProperties(QStringLiteral("designed QR"), QStringLiteral("QR Code"), 4, 4, 0, -1, 1,
                     true);
    qr.x = 300;
    qr.y = 300;
    qr.printAsGraphic = true;
    qr.dataFieldName = QStringLiteral("qr");

    auto& code = add(elements, std::make_unique<DBarcode>(&paper));
    code.SetProperties(QStringLiteral("DESIGNED-1"), QStringLiteral("Code 128"), 2, 1000, 1, 2.0f,
                       false, true, false, false, false, nullptr);
    code.x = 3500;
    code.y = 300;
    code.printAsGraphic = true;
    code.dataFieldName = QStringLiteral("code");

    auto& text = add(elements, std::make_unique<DLabelSingleline>(&paper));
    text.SetText(QStringLiteral("Fixed text"));
    text.x = 3500;
    text.y = 3500;

    std::vector<char> bytes;
    EXPECT_EQ(EncodeZLFLabel(&paper, elements, bytes), 1);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

TEST(ModelToPrint, BoundBarcodesPrintAsReadableGraphics) {
    const QByteArray label = designedLabel();
    ZLFContext& context = ZLFContext::Instance();
    ASSERT_EQ(context.Load(label.constData(), static_cast<int>(label.size())), 0)
        << context.message.toStdString();

    QTemporaryDir dir;
    const QString path = dir.filePath("page.zpl");
    ASSERT_EQ(context.PrintToFile(0, path, R"({"qr":"绑定-QR-0042","code":"BOUND-777"})", 0, 1), 0)
        << context.message.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const std::string zpl = f.readAll().toStdString();

    std::set<std::string> decoded;
    for (const auto& graphic : zpltest::ReadGraphics(zpl)) {
        ASSERT_TRUE(graphic.ok) << graphic.error;
        auto d = testsupport::DecodeImage(graphic.ToImage(), "QRCode|Code128");
        if (d.ok)
            decoded.insert(d.text);
    }
    EXPECT_EQ(decoded, (std::set<std::string>{"绑定-QR-0042", "BOUND-777"}));

    // Without a record and with default values, the designed contents print.
    ASSERT_EQ(context.PrintToFile(0, path, "", 0, 1), 0);
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    decoded.clear();
    for (const auto& graphic : zpltest::ReadGraphics(again.readAll().toStdString())) {
        auto d = testsupport::DecodeImage(graphic.ToImage(), "QRCode|Code128");
        if (d.ok)
            decoded.insert(d.text);
    }
    EXPECT_EQ(decoded, (std::set<std::string>{"designed QR", "DESIGNED-1"}));
}
