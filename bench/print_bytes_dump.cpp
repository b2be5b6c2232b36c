// Prints one digest line per printed page of every label and print data file given, in every
// printer language and as page bitmaps: a speed-up must leave every line as it was.
//   print_bytes_dump <label or print data files...> > digests.txt

#include "bench/ReferenceLabel.h"
#include "fuzz/PrintDataHarness.h"
#include "print/ZLFParser.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

namespace {

void Print(const QString& name, const char* what, QByteArrayView bytes) {
    std::printf("%s %s %s\n", qPrintable(name), what,
                QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().constData());
}

void PrintPages(vantrix::ZLFParser& parser, const QString& name, const char* json) {
    std::vector<char> out;
    for (const char* language : {"ZPLII", "PPLA", "PPLB"}) {
        parser.paper.printerLanguage = QString::fromLatin1(language);
        for (bool stamp : {false, true}) {
            out.clear();
            const int rc = parser.EncodePrintJob(true, 2, json, out, stamp);
            const QByteArray what =
                QByteArray(language) + (stamp ? "+stamp rc" : " rc") + QByteArray::number(rc);
            Print(name, what.constData(), QByteArrayView(out.data(), qsizetype(out.size())));
        }
    }
    for (bool single : {false, true}) {
        QImage page;
        const int rc = parser.RenderPage(true, json, single, true, page);
        const QByteArray what =
            QByteArray(single ? "page1" : "page") + " rc" + QByteArray::number(rc);
        // Pixels only: the padding at the end of each row is never written.
        QByteArray pixels;
        const qsizetype rowBytes = (qsizetype(page.width()) * page.depth() + 7) / 8;
        for (int y = 0; y < page.height(); ++y)
            pixels.append(reinterpret_cast<const char*>(page.constScanLine(y)), rowBytes);
        Print(name, what.constData(), pixels);
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    vantrix::ZLFParser bound;
    const QByteArray boundLabel = fuzzharness::BoundLabel(2);
    bound.Parse(boundLabel.constData(), int(boundLabel.size()));
    for (bool unbound : {false, true}) {
        vantrix::ZLFParser reference;
        const QByteArray label = benchlabel::ReferenceLabel(true, unbound);
        reference.Parse(label.constData(), int(label.size()));
        for (int i = 0; i < 10; ++i)
            PrintPages(reference,
                       QStringLiteral("reference%1-%2").arg(unbound ? "-unbound" : "").arg(i),
                       benchlabel::Records()[size_t(i)].c_str());
    }
    for (int i = 1; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        const QString name = QFileInfo(file).fileName();
        vantrix::ZLFParser parser;
        if (parser.Parse(bytes.constData(), int(bytes.size())) == 0 && !parser.elements.empty())
            PrintPages(parser, name, nullptr);
        else if (!bytes.startsWith("ZLF"))
            PrintPages(bound, name, QByteArray(bytes).append('\0').constData());
    }
    return 0;
}
