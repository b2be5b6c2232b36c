#include "canvas/dialogs/DialogFont.h"

#include "barcode/FontResolver.h"
#include "barcode/Rounding.h"
#include "model/DLabel.h"

#include <QFontDatabase>
#include <QHash>
#include <QRawFont>
#include <algorithm>

namespace vantrix {

LogFontW NewElementFont() {
    LogFontW font;
    font.lfHeight = FontUnitsFromPoints(12);
    font.lfWeight = FW_NORMAL;
    font.setFaceName(u"宋体");
    return font;
}

int FontPointsFromUnits(int32_t heightUnits) {
    return heightUnits > 0 ? MulDiv(heightUnits, 72, 2540) : 0;
}

int32_t FontUnitsFromPoints(int points) {
    return MulDiv(points, 2540, 72);
}

QString FontDescription(const LogFontW& font) {
    if (font.lfHeight <= 0)
        return {};
    return QStringLiteral("%1(%2pt)")
        .arg(QString::fromStdU16String(font.faceName()))
        .arg(FontPointsFromUnits(font.lfHeight));
}

namespace {

// The face a font is drawn with, by the names the font file gives it.
QString DrawnFaceKey(const QFont& font) {
    const QRawFont raw = QRawFont::fromFont(font);
    return raw.isValid() ? raw.familyName() + QLatin1Char('\n') + raw.styleName() : QString();
}

// And whether it is slanted: an italic asked of a face without one is the face slanted.
QString SlantedKey(const QString& faceKey, const QFont& font) {
    return font.style() != QFont::StyleNormal ? faceKey + QStringLiteral("\nslanted") : faceKey;
}

bool Bold(const LogFontW& font) {
    return font.lfWeight > 699;
}

} // namespace

bool LabelStyles::Draws(const QString& name) const {
    for (const auto& italic : style)
        for (const QString& s : italic)
            if (!s.isEmpty() && s == name)
                return true;
    return false;
}

std::optional<std::pair<int, int>> LabelStyles::Nearest(const QString& name, int bold,
                                                        int italic) const {
    std::optional<std::pair<int, int>> nearest;
    int nearestDistance = 3;
    for (int b = 0; b < 2; ++b) {
        for (int i = 0; i < 2; ++i) {
            const int distance = (b != bold) + (i != italic);
            if (!name.isEmpty() && style[b][i] == name && distance < nearestDistance) {
                nearest = {b, i};
                nearestDistance = distance;
            }
        }
    }
    return nearest;
}

LabelStyles LabelDrawnStyles(const QString& face) {
    LabelStyles drawn;
    drawn.family = ResolveDrawnFace(face).family;
    // Each listed style by the face it draws, slanted or not; the label's four fonts are matched
    // against them. A family without an italic face (a one-style family) draws italic with the
    // upright face slanted: that face's style shows it.
    QHash<QString, QString> styleOfFace;
    for (const QString& style : QFontDatabase::styles(drawn.family)) {
        QFont f = QFontDatabase::font(drawn.family, style, 12);
        f.setPixelSize(kReferencePixelSize);
        const QString key = DrawnFaceKey(f);
        if (key.isEmpty())
            continue;
        // The first listed keeps a face that two styles share.
        if (!styleOfFace.contains(SlantedKey(key, f)))
            styleOfFace.insert(SlantedKey(key, f), style);
        if (!styleOfFace.contains(key))
            styleOfFace.insert(key, style);
    }
    LogFontW request;
    request.setFaceName(face.toStdU16String());
    for (int bold = 0; bold < 2; ++bold) {
        for (int italic = 0; italic < 2; ++italic) {
            request.lfWeight = bold ? FW_BOLD : FW_NORMAL;
            request.lfItalic = static_cast<uint8_t>(italic);
            QFont font;
            double unitsPerPixel = 0;
            if (MakeTextFont(request, 1.0, font, unitsPerPixel)) {
                const QString key = DrawnFaceKey(font);
                if (!key.isEmpty())
                    drawn.style[bold][italic] =
                        styleOfFace.value(SlantedKey(key, font), styleOfFace.value(key));
            }
        }
    }
    return drawn;
}

QFont ToPickerFont(const LogFontW& font) {
    // The picker knows installed families only and would replace a stored name such as 宋体
    // with its default family: it opens on the family that is drawn.
    const LabelStyles drawn = LabelDrawnStyles(QString::fromStdU16String(font.faceName()));
    QFont f(drawn.family);
    f.setPointSize(std::max(1, FontPointsFromUnits(font.lfHeight)));
    const int weight = font.lfWeight > 0 ? std::clamp(font.lfWeight, 100, 900) : 400;
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(font.lfItalic != 0);
    f.setUnderline(font.lfUnderline != 0);
    f.setStrikeOut(font.lfStrikeOut != 0);
    // The dialog looks the style up by name; without one it asks for "Normal" or "Bold", which
    // DejaVu ("Book") and URW ("Roman", "Light") lack, and shows the first style listed.
    const QString style = drawn.style[Bold(font)][font.lfItalic != 0];
    if (!style.isEmpty())
        f.setStyleName(style);
    return f;
}

namespace {

// The listed style of `family` a font from the font dialog shows: by its style name, else (a
// font made without one) the style of its weight and slant, one the label draws first.
QString ShownStyle(const LabelStyles& drawn, const QFont& picked) {
    const QStringList styles = QFontDatabase::styles(drawn.family);
    if (styles.contains(picked.styleName()))
        return picked.styleName();
    QString other;
    for (const QString& style : styles) {
        const QFont f = QFontDatabase::font(drawn.family, style, 12);
        if (f.weight() != picked.weight() || f.style() != picked.style())
            continue;
        if (drawn.Draws(style))
            return style;
        if (other.isEmpty())
            other = style;
    }
    return other;
}

} // namespace

LogFontW FromPickerFont(const LogFontW& base, const QFont& picked) {
    // What the picker gives back untouched: its family and the size.
    const QFont opened = ToPickerFont(base);
    LogFontW font = base;
    // What the person kept stays as stored: the face name (宋体 is drawn with another
    // family), the height between whole points.
    if (picked.family().compare(opened.family(), Qt::CaseInsensitive) != 0)
        font.setFaceName(picked.family().toStdU16String());
    const double points = picked.pointSizeF();
    if (points > 0 && points != opened.pointSizeF())
        font.lfHeight = FontUnitsFromPoints(RoundHalfAwayFromZero(points));
    // The bold and italic that draw the style shown: the stored weight and slant where they
    // draw it too, else the nearest of them, changing only what differs.
    const LabelStyles drawn = LabelDrawnStyles(QString::fromStdU16String(font.faceName()));
    const int storedBold = Bold(base) ? 1 : 0;
    const int storedItalic = base.lfItalic != 0 ? 1 : 0;
    std::optional<std::pair<int, int>> nearest =
        drawn.Nearest(ShownStyle(drawn, picked), storedBold, storedItalic);
    // A font no listed style of the family draws, as a stand-in picker may give: its weight and
    // slant decide, as the label's do.
    if (!nearest)
        nearest = {picked.weight() > 699 ? 1 : 0, picked.style() != QFont::StyleNormal ? 1 : 0};
    if (nearest->first != storedBold)
        font.lfWeight = nearest->first ? FW_BOLD : FW_NORMAL;
    if (nearest->second != storedItalic)
        font.lfItalic = static_cast<uint8_t>(nearest->second);
    if (picked.underline() != (base.lfUnderline != 0))
        font.lfUnderline = picked.underline() ? 1 : 0;
    if (picked.strikeOut() != (base.lfStrikeOut != 0))
        font.lfStrikeOut = picked.strikeOut() ? 1 : 0;
    return font;
}

} // namespace vantrix
