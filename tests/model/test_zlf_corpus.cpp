// Every file of the fuzzing corpus (seeds and the inputs that once failed) goes through the
// reader: refused or read, never a crash; what is read saves to a file that reads again.

#include "ZlfSamples.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vantrix;
using namespace zlfsamples;

namespace {

TEST(ZlfCorpus, EveryFileIsReadOrRefused) {
    const QDir dir(QStringLiteral(QVR_TEST_DATA_DIR "/zlf-corpus"));
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        auto d = Decode(bytes);
        if (d->status != ZLFStatus::Ok)
            continue;
        const QByteArray again = Encode(d->paper, d->elements);
        auto d2 = Decode(again);
        ASSERT_EQ(d2->status, ZLFStatus::Ok);
        EXPECT_LE(d2->elements.size(), d->elements.size());
    }
}

} // namespace
