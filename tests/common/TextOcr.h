#pragma once

// Test-only text reader: tesseract (Debian tesseract-ocr) run on an image, as an outside
// judge of what a person would read on a page, a printer graphic or the screen.

#include "tests/common/TestSupport.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace testsupport {

// The lines tesseract reads from `image` (black on white), enlarged by `magnify` with a white
// margin first, since small printer fonts read better large. Empty lines are dropped.
inline QStringList OcrLines(const QImage& image, int magnify) {
    QTemporaryDir dir;
    const QImage big = image.convertToFormat(QImage::Format_RGB32)
                           .scaled(image.width() * magnify, image.height() * magnify,
                                   Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage framed(big.width() + 80, big.height() + 80, QImage::Format_RGB32);
    framed.fill(Qt::white);
    {
        QPainter g(&framed);
        g.drawImage(40, 40, big);
    }
    const QString path = dir.filePath("text.png");
    if (!framed.save(path))
        return {};
    // QVR_OCR_KEEP names a folder that keeps every image read, for looking at a failure.
    static int kept = 0;
    if (const QByteArray keep = qgetenv("QVR_OCR_KEEP"); !keep.isEmpty())
        framed.save(QString::fromLocal8Bit(keep) + QStringLiteral("/ocr_%1.png").arg(++kept));
    // One thread: several test programs run at once.
    qputenv("OMP_THREAD_LIMIT", "1");
    const auto r =
        runProcess(QStringLiteral("tesseract"),
                   {path, QStringLiteral("-"), QStringLiteral("--psm"), QStringLiteral("6")});
    QStringList lines;
    for (const QString& line : QString::fromUtf8(r.out).split(QLatin1Char('\n'))) {
        const QString t = line.simplified();
        if (!t.isEmpty())
            lines << t;
    }
    return lines;
}

// A line as compared with what OCR reads: letters without accents, lower case, single spaces
// (OCR confuses "e" with "é" and the case of a first letter, but never drops a word).
inline QString OcrComparable(const QString& line) {
    QString out;
    for (const QChar c : line.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            out += c.toLower();
    return out.simplified();
}

// `expected` lines against the OCR lines of `image`, enlarged so that a line of
// `lineHeightPixels` reads at about 60 pixels; the texts joined by "|" when they differ.
inline ::testing::AssertionResult ReadsAsLines(const QImage& image, double lineHeightPixels,
                                               const QStringList& expected) {
    const int magnify = std::clamp(static_cast<int>(std::lround(60 / lineHeightPixels)), 1, 4);
    const QStringList read = OcrLines(image, magnify);
    QStringList a, b;
    for (const QString& line : read)
        a << OcrComparable(line);
    for (const QString& line : expected)
        b << OcrComparable(line);
    if (a == b)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "read \"" << read.join('|').toStdString() << "\", expected \""
           << expected.join('|').toStdString() << "\"";
}

} // namespace testsupport
