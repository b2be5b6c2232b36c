#pragma once

#include "print/KElement.h"
#include "print/PictureCache.h"
#include "print/TextGraphicCache.h"

#include <QImage>
#include <QString>
#include <json/value.h>
#include <memory>
#include <vector>

namespace vantrix {

class BaseEncoder;

// Result codes of Parse and EncodePrintJob.
enum ZLFResult : int {
    kZLFOk = 0,
    kZLFBadFormat = -1,   // Parse: wrong tag, size, or a record outside the buffer
    kZLFOldVersion = -2,  // Parse: version below 6
    kZLFCannotPrint = -1, // EncodePrintJob: copies <= 0, or no elements
    kZLFBadJson = -2,
    kZLFWrongJsonKind = -3,
};

// Makes the encoder of a printer language ("PPLA", "PPLB", anything else ZPL) for one page.
// The printer-language encoders register the default; tests install their own.
using EncoderFactory = std::unique_ptr<BaseEncoder> (*)(const QString& printerLanguage, int copies);

// Turns the bytes of a label file into print-time elements and encodes pages of JSON print data.
class ZLFParser {
public:
    ZLFParser();
    virtual ~ZLFParser();
    ZLFParser(const ZLFParser&) = delete;
    ZLFParser& operator=(const ZLFParser&) = delete;

    // 0 loaded (a version above 6 loads as an empty label), -1 not a well-formed label file,
    // -2 a version below 6. Any earlier label is gone, also on failure.
    int Parse(const char* data, int size);
    void Clear();
    // The first key field; false when the label has none.
    bool GetKeyField(QString& out) const;

    // Encodes one page of print data (UTF-8 JSON; null or empty binds nothing). 0 with the page's
    // bytes in out; -1, -2 or -3 with lastError set.
    int EncodePrintJob(bool printDefaultValues, int copies, const char* jsonUtf8,
                       std::vector<char>& out, bool stamp);
    // Feeds every printable element, bound to the record and moved by (dx, dy) dots, to the
    // encoder; every element is back in place afterwards.
    void EncodeRecord(bool printDefaultValues, const Json::Value& record, BaseEncoder& encoder,
                      int dx, int dy, bool stamp);

    // Draws one page of the loaded label as one RGB bitmap (every place of the page, record
    // r x columns + c at row r, column c), one bit per pixel with singleColor. 0 with the page,
    // or -1 no elements, -2 print data not JSON or no bitmap, -3 no monochrome bitmap, with
    // lastError set.
    int RenderPage(bool printDefaultValues, const char* jsonUtf8, bool singleColor, bool stamp,
                   QImage& page);
    // RenderPage, then the page drawn on a device surface of `deviceArea` pixels (scaled to fit
    // and centred with autoAdaptive, else one pixel per dot at the origin).
    int RenderToDC(bool printDefaultValues, const char* jsonUtf8, int reserved, QPainter& dc,
                   const QSize& deviceArea, bool autoAdaptive, bool singleColor, bool stamp);

    // Replaces the encoder factory (null restores the default); returns the previous one.
    static EncoderFactory SetEncoderFactory(EncoderFactory factory);

    // The pictures decoded for the loaded label, kept across the pages of the job.
    PictureCache& pictures() { return pictures_; }

    KPaper paper;
    KLabel stampText;
    QString lastError;
    std::vector<std::unique_ptr<KElement>> elements;
    std::vector<QString> keyFields;

private:
    int ParseElements(const uint8_t* bytes, size_t size, uint64_t tableOffset, int32_t count);

    // Text graphics of the loaded label, kept across the pages of the job.
    TextGraphicCache textGraphics_;
    PictureCache pictures_;
};

} // namespace vantrix
