// Every file of the fuzzing corpora of the data side's readers and of the number formatter
// (seeds and inputs that once failed) goes through its reader: refused with a message or read
// within the bounds, never a crash, and the promises each harness checks hold.

#include "fuzz/DataLinkHarness.h"
#include "fuzz/DataSetHarness.h"
#include "fuzz/IniReadHarness.h"
#include "fuzz/NumberFormatHarness.h"
#include "fuzz/XlsReadHarness.h"
#include "fuzz/XlsxReadHarness.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

struct Corpus {
    const char* folder;
    bool (*harness)(const QByteArray&);
};

const Corpus kCorpora[] = {
    {"xlsx-corpus", fuzzharness::ReadXlsxPackage},
    {"xls-corpus", fuzzharness::ReadXlsBytes},
    {"udl-corpus", fuzzharness::ReadDataLinkBytes},
    {"dataset-corpus", fuzzharness::ReadDataSetBytes},
    {"ini-corpus", fuzzharness::ReadIniBytes},
    {"numfmt-corpus", fuzzharness::FormatNumberBytes},
};

TEST(ReaderCorpus, EveryFileIsReadOrRefused) {
    for (const Corpus& corpus : kCorpora) {
        const QDir dir(QStringLiteral(QVR_TEST_DATA_DIR "/") + QString::fromUtf8(corpus.folder));
        const QStringList names = dir.entryList(QDir::Files, QDir::Name);
        EXPECT_FALSE(names.isEmpty()) << corpus.folder;
        for (const QString& name : names) {
            SCOPED_TRACE(dir.filePath(name).toStdString());
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(corpus.harness(file.readAll()));
        }
    }
}

} // namespace
