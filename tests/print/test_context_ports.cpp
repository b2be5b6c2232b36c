#include "print/ZLFContext.h"
#include "tests/print/ZlfTestBuilder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrix;

namespace {

ZLFContext& loadedWithText(const QString& language = QStringLiteral("ZPLII")) {
    zlftest::Builder b;
    b.paper.language = language;
    zlftest::Text t;
    t.dataKey = "name";
    t.text = "designed";
    b.Add(t);
    const QByteArray label = b.Build();
    ZLFContext& context = ZLFContext::Instance();
    EXPECT_EQ(context.Load(label.constData(), static_cast<int>(label.size())), 0);
    return context;
}

} // namespace

TEST(ContextPorts, FilePortWritesTheDefaultLanguage) {
    ZLFContext& context = loadedWithText();
    QTemporaryDir dir;
    const QString path = dir.filePath("page.zpl");
    ASSERT_EQ(context.PrintToFile(0, path, R"({"name":"x"})", 0, 2), 0);
    EXPECT_EQ(context.message, QString::fromUtf8("打印成功！"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray zpl = f.readAll();
    EXPECT_TRUE(zpl.contains("\n^XA")) << zpl.left(40).toStdString();
    EXPECT_TRUE(zpl.trimmed().endsWith("^XZ"));
    EXPECT_TRUE(zpl.contains("^PQ2")) << "copies reach the encoder";
}

TEST(ContextPorts, EncodeFailuresCarryEachPortsCode) {
    ZLFContext& context = loadedWithText();
    QTemporaryDir dir;
    const QString file = dir.filePath("never.prn");
    struct Case {
        const char* what;
        int code;
        const char* message;
    };
    auto check = [&](const Case& c, int result) {
        EXPECT_EQ(result, c.code) << c.what;
        EXPECT_EQ(context.result, c.code) << c.what;
        EXPECT_EQ(context.message, QString::fromUtf8(c.message)) << c.what;
    };
    check({"file, no copies", -61, "打印失败：打印份数不正确"},
          context.PrintToFile(0, file, "{}", 0, 0));
    check({"file, not JSON", -61, "打印失败：JSON格式不正确"},
          context.PrintToFile(0, file, "{x", 0, 1));
    check({"LPT, wrong kind", -71, "打印失败：打印数据必须的JSON对象"},
          context.PrintToLpt(false, true, "[1]", 0, 1, "LPT1"));
    check({"COM, not JSON", -71, "打印失败：JSON格式不正确"},
          context.PrintToCom(false, true, "nope", 0, 1, "COM1", 9600, 8, 0, 0));
    check({"network, not JSON", -81, "打印失败：JSON格式不正确"},
          context.PrintToNetwork(false, true, "nope", 0, 1, "127.0.0.1", 9100));
    check({"USB, no copies", -91, "打印失败：打印份数不正确"},
          context.PrintToUsb(false, true, "{}", 0, -1, "/dev/usb/lp0"));
    EXPECT_FALSE(QFile::exists(file)) << "nothing is written when encoding fails";
}

TEST(ContextPorts, PrinterLanguageChoosesTheEncoder) {
    QTemporaryDir dir;
    auto print = [&](const char* language) {
        ZLFContext& context = loadedWithText(QString::fromLatin1(language));
        const QString path = dir.filePath(QString::number(qHash(QByteArray(language))));
        EXPECT_EQ(context.PrintToFile(0, path, R"({"name":"x"})", 0, 1), 0);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    const QByteArray zpl = print("ZPLII");
    const QByteArray other = print("ESC/POS"); // any other text prints as ZPL II
    const QByteArray ppla = print("PPLA");
    const QByteArray pplb = print("pplb");
    EXPECT_EQ(other, zpl);
    EXPECT_TRUE(ppla.contains('\x02')) << "PPLA commands start with STX";
    EXPECT_FALSE(ppla.contains("^XA"));
    EXPECT_FALSE(pplb.contains("^XA"));
    EXPECT_FALSE(pplb.contains('\x02'));
    EXPECT_NE(ppla, pplb);
}
