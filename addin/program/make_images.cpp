// Writes the extension package's command pictures: <id>_16.png for menus and small toolbars,
// <id>_26.png for large toolbars.

#include "addin/AddinArt.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: qvr_addin_images <folder>\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    for (int id : {205, 206, 211, 207, 208}) {
        for (int size : {16, 26}) {
            const QString path = QStringLiteral("%1/%2_%3.png").arg(folder).arg(id).arg(size);
            if (!vantrix::AddinPicture(id, size).save(path, "PNG")) {
                std::fprintf(stderr, "qvr_addin_images: cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
    }
    return 0;
}
