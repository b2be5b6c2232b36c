#include "model/Encoding.h"
#include "tests/common/TestSupport.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace vantrix;
using testsupport::runProcess;

namespace {

std::string hex(const std::vector<char>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

// Runs a Python snippet that reads standard input and prints one line per input line.
QStringList python(const char* program, const QByteArray& input) {
    auto result = runProcess("python3", {"-c", program}, input);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    return QString::fromUtf8(result.out).split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(Utf8Conversion, EdgeCases) {
    QString out = "stale";
    Utf8ToWide(nullptr, 5, out);
    EXPECT_TRUE(out.isEmpty());
    out = "stale";
    Utf8ToWide("abc", 0, out);
    EXPECT_TRUE(out.isEmpty());
    Utf8ToWide("ab\0cd", -1, out);
    EXPECT_EQ(out, "ab") << "a negative length stops at the first NUL";
    EXPECT_EQ(Utf8StringToWide(std::string("ab\0cd", 5)).size(), 5) << "embedded NULs kept";

    std::vector<char> bytes;
    EXPECT_TRUE(WideToUtf8Buffer(u"中", -1, bytes));
    EXPECT_EQ(hex(bytes), "E4B8AD");
    EXPECT_EQ(Utf8PtrToWide("\xE4\xB8\xAD"), QString::fromUtf8("中"));
    EXPECT_FALSE(WideToUtf8Buffer(u"", -1, bytes));
    EXPECT_TRUE(bytes.empty());

    std::vector<char16_t> units;
    EXPECT_TRUE(Utf8ToWideBuffer("\xF0\x9F\x98\x80", 4, units));
    EXPECT_EQ(units.size(), 2u) << "a character outside the BMP is a surrogate pair";
    Utf8ToWide("a\xFF"
               "b",
               3, out);
    EXPECT_EQ(out, QString::fromUtf16(u"a\uFFFDb"))
        << "invalid bytes become replacement characters";
    EXPECT_EQ(WideStringToUtf8(QString::fromUtf8("标签")), "标签");
}

TEST(UrlEncode, Cases) {
    struct Case {
        QString in;
        bool ok;
        QString out;
    } cases[] = {
        {"a b-c", true, "a%20b%2Dc"},
        {QString::fromUtf8("中"), true, "%E4%B8%AD"},
        {"", false, ""},
        {"AZaz09._~", true, "AZaz09%2E%5F%7E"},
        {QString::fromUtf16(u"\U0001F600"), true, "%F0%9F%98%80"},
        {QString::fromUtf16(u"ab\xD83D"), false, "ab"}, // lone high surrogate at the end
        {QString::fromUtf16(u"x\xDE00y"), false, "x"},  // low surrogate first
        {QString::fromUtf16(u"x\xD83Dy"), false, "x"},  // high surrogate not followed by low
    };
    for (const auto& c : cases) {
        QString out;
        EXPECT_EQ(UrlEncodeString(c.in, out), c.ok) << c.in.toStdString();
        EXPECT_EQ(out, c.out) << c.in.toStdString();
    }
    QString untouched = "keep";
    EXPECT_FALSE(UrlEncode(u"abc", 0, untouched));
    EXPECT_EQ(untouched, "keep");
    EXPECT_TRUE(UrlEncode(u"a b", 1, untouched));
    EXPECT_EQ(untouched, "a");
}

// Python's urllib.parse.quote with no safe characters agrees for every printable BMP character.
TEST(UrlEncode, AgreesWithPython) {
    QString text;
    QStringList inputs;
    auto* rng = QRandomGenerator::global();
    for (int i = 0; i < 200; ++i) {
        QString s;
        for (int k = 0; k < 12; ++k) {
            char16_t c;
            do {
                c = static_cast<char16_t>(k % 3 == 0 ? rng->bounded(0x20, 0x7F)
                                                     : rng->bounded(0xA0, 0xD7FF));
            } while (c == u'\n' || c == u'\r');
            s += QChar(c);
        }
        inputs << s;
    }
    const QStringList expected =
        python("import sys,urllib.parse\n"
               "for l in sys.stdin.read().split('\\n'):\n"
               "  print(urllib.parse.quote(l, safe='').replace('-', '%2D').replace('.', '%2E')"
               ".replace('_', '%5F').replace('~', '%7E'))",
               inputs.join('\n').toUtf8());
    ASSERT_EQ(expected.size(), inputs.size());
    for (int i = 0; i < inputs.size(); ++i) {
        QString out;
        ASSERT_TRUE(UrlEncodeString(inputs[i], out));
        EXPECT_EQ(out, expected[i]);
    }
}

TEST(Base64, Cases) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TWFu\r\nTWFu", "ManMan"},
        {"TWFu\nTQ==", "ManM"},
        {"", ""},
        {"TWF", "Ma"}, // incomplete last group decodes as far as it goes
        {"T", std::string("\x4C", 1)},
    };
    for (const auto& c : cases) {
        std::vector<char> out;
        Base64Decode(c.in.data(), static_cast<int>(c.in.size()), out);
        EXPECT_EQ(std::string(out.begin(), out.end()), c.out) << c.in;
    }
    // Never reads beyond length: the buffer holds more than we hand over.
    std::vector<char> out;
    Base64Decode("TWFuTWFu", 4, out);
    EXPECT_EQ(std::string(out.begin(), out.end()), "Man");
}

TEST(Base64, AgreesWithPython) {
    QList<QByteArray> blobs;
    auto* rng = QRandomGenerator::global();
    QByteArray input;
    for (int i = 0; i < 100; ++i) {
        QByteArray b(static_cast<int>(rng->bounded(1, 90)), '\0');
        for (auto& c : b)
            c = static_cast<char>(rng->bounded(256));
        blobs << b;
        input += b.toHex() + '\n';
    }
    // Python wraps lines at 76 characters with encodebytes: line breaks between groups.
    const QStringList encoded =
        python("import sys,base64\n"
               "for l in sys.stdin.read().split('\\n')[:-1]:\n"
               "  print(base64.encodebytes(bytes.fromhex(l)).decode().replace('\\n','\\\\n'))",
               input);
    ASSERT_EQ(encoded.size(), blobs.size());
    for (int i = 0; i < blobs.size(); ++i) {
        QByteArray text = encoded[i].toUtf8().replace("\\n", "\r\n");
        std::vector<char> out;
        Base64Decode(text.constData(), static_cast<int>(text.size()), out);
        EXPECT_EQ(QByteArray(out.data(), static_cast<qsizetype>(out.size())), blobs[i]);
    }
}

TEST(Md5, MidStreamDigestAgreesWithPython) {
    Md5 md5;
    md5.Reset();
    EXPECT_EQ(md5.HexDigest(), "D41D8CD98F00B204E9800998ECF8427E");
    md5.Update("abc", 3);
    EXPECT_EQ(md5.HexDigest(), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(md5.HexDigest(), "900150983CD24FB0D6963F7D28E17F72") << "reading twice";

    // Read mid-stream and continue over random chunks; compare each prefix with hashlib.
    QByteArray all;
    QByteArray input;
    std::vector<std::string> ours;
    md5.Reset();
    auto* rng = QRandomGenerator::global();
    for (int i = 0; i < 40; ++i) {
        QByteArray chunk(static_cast<int>(rng->bounded(0, 150)), '\0');
        for (auto& c : chunk)
            c = static_cast<char>(rng->bounded(256));
        md5.Update(chunk.constData(), static_cast<unsigned>(chunk.size()));
        all += chunk;
        ours.push_back(md5.HexDigest());
        input += all.toHex() + '\n';
    }
    const QStringList expected =
        python("import sys,hashlib\n"
               "for l in sys.stdin.read().split('\\n')[:-1]:\n"
               "  print(hashlib.md5(bytes.fromhex(l)).hexdigest().upper())",
               input);
    ASSERT_EQ(expected.size(), static_cast<qsizetype>(ours.size()));
    for (size_t i = 0; i < ours.size(); ++i)
        EXPECT_EQ(ours[i], expected[static_cast<qsizetype>(i)].toStdString()) << i;
}

TEST(Guid, TextForm) {
    std::string a, b;
    ASSERT_TRUE(CreateGuidStringA(a));
    ASSERT_TRUE(CreateGuidStringA(b));
    EXPECT_NE(a, b);
    QString q;
    ASSERT_TRUE(CreateGuidString(q));
    for (const QString& id : {QString::fromStdString(a), QString::fromStdString(b), q}) {
        EXPECT_TRUE(IsGuidText(id)) << id.toStdString();
        EXPECT_EQ(id.size(), 36);
        EXPECT_EQ(id[8], '-');
        EXPECT_EQ(id[13], '-');
        EXPECT_EQ(id[18], '-');
        EXPECT_EQ(id[23], '-');
        EXPECT_EQ(id, id.toUpper());
    }
    const char* bad[] = {"",
                         "../../etc/passwd",
                         "6F9619FF-8B86-D011-B42D-00C04FC964F",
                         "6f9619ff-8b86-d011-b42d-00c04fc964ff",
                         "6F9619FF-8B86-D011-B42D/00C04FC964FF",
                         "6F9619FF-8B86-D011-B42D-00C04FC964FFX"};
    for (const char* text : bad)
        EXPECT_FALSE(IsGuidText(text)) << text;
    EXPECT_TRUE(IsGuidText("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
}
