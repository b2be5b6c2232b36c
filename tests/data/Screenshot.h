#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace screenshot {

// Saves the window as PNG into $QVR_SCREENSHOT_DIR (else the temporary folder) and checks
// it is not blank.
inline void Save(QWidget* window, const QString& name) {
    const QString dir = qEnvironmentVariableIsEmpty("QVR_SCREENSHOT_DIR")
                            ? QDir::tempPath()
                            : qEnvironmentVariable("QVR_SCREENSHOT_DIR");
    // Let pending layouts and scroll-area resizes settle first.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    const QImage image = window->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    QList<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() < 3; y += 7)
        for (int x = 0; x < image.width() && colours.size() < 3; x += 7)
            if (!colours.contains(image.pixel(x, y)))
                colours << image.pixel(x, y);
    EXPECT_GE(colours.size(), 3) << "window looks blank";
}

// Shows the window, saves it into $QVR_SCREENSHOT_DIR (else qvr-screens in the temporary
// folder) and checks that it drew something besides its background.
inline void Shoot(QWidget& window, const QString& name) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    const QImage image = window.grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QString dir = qEnvironmentVariableIsEmpty("QVR_SCREENSHOT_DIR")
                            ? QDir::temp().filePath(QStringLiteral("qvr-screens"))
                            : qEnvironmentVariable("QVR_SCREENSHOT_DIR");
    QDir().mkpath(dir);
    ASSERT_TRUE(image.save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    int differing = 0;
    const QRgb background = image.pixel(1, 1);
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            differing += image.pixel(x, y) != background;
    EXPECT_GT(differing, 500) << name.toStdString();
}

} // namespace screenshot
