#include "fuzz/EncoderHarness.h"
#include "fuzz/PrintDataHarness.h"
#include "fuzz/ZlfParseHarness.h"
#include "tests/print/ZlfTestBuilder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace zlftest;

namespace {

// Seeds for the fuzzer: one label of every element kind and a few small ones.
std::vector<std::pair<QString, QByteArray>> Seeds() {
    Builder all;
    all.paper.columns = 2;
    all.paper.rows = 2;
    all.dataKeyText = QByteArray("[ \"k\" ]\n", 9);
    Text text;
    text.text = u"{0} {\"k\"}"_qs;
    text.formatString = true;
    text.dataKey = u"k"_qs;
    text.keyword = true;
    Barcode code;
    code.text = u"123"_qs;
    Code2D qr;
    qr.text = u"q"_qs;
    qr.logo = "logo";
    Image image;
    image.picture = "png";
    all.Add(Line{}).AddShape(2, Shape{}).Add(Box{}).AddShape(4, Shape{}).Add(Table{});
    all.Add(image).Add(text).Add(code).Add(qr).Add(PathRec{}).Add(WordArt{});
    Builder empty;
    Builder line;
    line.Add(Line{});
    Builder table;
    Table t;
    t.cells = {{1, 2, 0}, {1, 1, 1}, {1, 1, 0}, {1, 1, 0}};
    table.Add(t);
    return {{u"seed_all_kinds.zlf"_qs, all.Build()},
            {u"seed_empty.zlf"_qs, empty.Build()},
            {u"seed_line.zlf"_qs, line.Build()},
            {u"seed_table.zlf"_qs, table.Build()}};
}

} // namespace

namespace {

using Harness = void (*)(const uint8_t*, size_t);

// Runs the harness over every file of a corpus folder.
void RunOverCorpus(const char* folder, Harness harness) {
    QDir dir(QStringLiteral(QVR_TEST_DATA_DIR) + QLatin1Char('/') + QLatin1String(folder));
    const QStringList files = dir.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty()) << folder;
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        harness(reinterpret_cast<const uint8_t*>(bytes.constData()),
                static_cast<size_t>(bytes.size()));
    }
}

} // namespace

// Every file of the corpus (seeds and inputs the fuzzer found) must run through the parser
// cleanly; under the sanitizer build this catches reads outside the buffer.
TEST(ZlfCorpus, EveryFileParsesSafely) {
    RunOverCorpus("zlf_corpus", &fuzzharness::ParseZlfOnce);
}

// The same for the print data corpus, run through a label with every bound element kind.
TEST(ZlfCorpus, EveryPrintDataFileEncodesSafely) {
    RunOverCorpus("print_data_corpus", &fuzzharness::EncodePrintDataOnce);
}

// Every label of the corpus printed in every printer language and drawn as a page, and every
// print data file through the real encoders (a ZPL page keeps exactly its own formats).
TEST(ZlfCorpus, EveryFilePrintsSafelyThroughTheEncoders) {
    RunOverCorpus("zlf_corpus", &fuzzharness::EncodeZlfOnce);
    RunOverCorpus("print_data_corpus", &fuzzharness::EncodeHostileDataOnce);
}

// Refreshes the seed files: QVR_WRITE_ZLF_CORPUS=<corpus dir> ./print_test_zlf_corpus
TEST(ZlfCorpus, WriteSeeds) {
    const QByteArray target = qgetenv("QVR_WRITE_ZLF_CORPUS");
    if (target.isEmpty())
        GTEST_SKIP() << "QVR_WRITE_ZLF_CORPUS not set";
    for (const auto& [name, bytes] : Seeds()) {
        QFile out(QDir(QString::fromLocal8Bit(target)).filePath(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
}
