// Every input of the quick-entry rows fuzzing corpus (seeds and inputs that once failed): the
// field list and cell texts go through every print command without a crash, and what is sent
// is a JSON array of row objects.

#include "fuzz/QuickEntryRowsHarness.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(QuickEntryRowsCorpus, EveryInputBuildsRowsOrAMessage) {
    const QDir dir(QStringLiteral(QVR_TEST_DATA_DIR "/rows-corpus"));
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(fuzzharness::BuildQuickEntryRows(file.readAll()));
    }
}

} // namespace
