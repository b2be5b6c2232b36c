#include "model/DBarcode.h"

#include "barcode/BarcodeFrontEnd.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace vantrix {

namespace {

int32_t Dpi(const DPaper* paper) {
    return paper ? paper->EffectiveDpi() : DPaper::kDefaultDpi;
}

// Single-precision conversions between printer dots and model units.
int32_t DotsToUnits(int64_t dots, int32_t dpi) {
    return SaturateToInt32(std::round(
        static_cast<double>(static_cast<float>(dots) * 2540.0f / static_cast<float>(dpi))));
}

int32_t UnitsToDots(int64_t units, int32_t dpi) {
    return SaturateToInt32(std::round(
        static_cast<double>(static_cast<float>(dpi) * static_cast<float>(units) / 2540.0f)));
}

int64_t RoundQuotient(int64_t value, int64_t unit) {
    return static_cast<int64_t>(
        std::round(static_cast<double>(static_cast<float>(value) / static_cast<float>(unit))));
}

// The path scaled from its own units into the pixel box.
QPainterPath ScaledPath(const DPathInfo& info, double x, double y, double w, double h) {
    const QTransform t(w / info.extentX, 0, 0, h / info.extentY, x, y);
    QPainterPath path = t.map(info.path);
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

// Turns the drag offsets into the element's axes.
QPoint Unrotated(int32_t rotation, int dx, int dy) {
    QPoint d(dx, dy);
    if (rotation != 0)
        d = MapRounded(RotationAbout(-static_cast<double>(rotation), QPointF(0, 0)), d);
    return d;
}

// Keeps a rotated element turning about its new origin without a jump on screen.
Rect RotationCorrected(int32_t rotation, const Rect& press, int64_t L, int64_t T, int64_t R,
                       int64_t B) {
    if (rotation != 0) {
        const QPoint v =
            MapRounded(RotationAbout(rotation, QPointF(0, 0)),
                       QPoint(SaturateToInt32(L - press.left), SaturateToInt32(T - press.top)));
        const int64_t dx = press.left + static_cast<int64_t>(v.x()) - L;
        const int64_t dy = press.top + static_cast<int64_t>(v.y()) - T;
        L += dx;
        R += dx;
        T += dy;
        B += dy;
    }
    return Rect{SaturateToInt32(L), SaturateToInt32(T), SaturateToInt32(R), SaturateToInt32(B)};
}

bool SameFont(const LogFontW& a, const LogFontW& b) {
    uint8_t x[92], y[92];
    a.toBytes(x);
    b.toBytes(y);
    return std::memcmp(x, y, sizeof x) == 0;
}

int32_t ClampModule(int32_t v) {
    return std::clamp(v, 1, kMaxModuleSize);
}

} // namespace

// ---- DBarcode ----

DBarcode::DBarcode(DPaper* paper) : DElement(ElementKind::Barcode, paper) {}

LogFontW DBarcode::DefaultFont() {
    LogFontW f;
    f.lfHeight = 9;
    f.lfWeight = FW_NORMAL;
    f.setFaceName(u"Arial");
    return f;
}

QString DBarcode::GetTypeName() const {
    return QStringLiteral("一维码");
}

Rect DBarcode::GetRect() const {
    return BoxRect(x, y, width, height);
}

int32_t DBarcode::GetTextHeight() const {
    const int32_t f = font.lfHeight >= 7 && font.lfHeight <= 20 ? font.lfHeight : 9;
    return DotsToUnits(static_cast<int64_t>(f) * narrowBarWidth, Dpi(GetPaper()));
}

void DBarcode::RebuildPath() {
    if (text.isEmpty() || symbology.isEmpty() || narrowBarWidth <= 0 || barHeight <= 0) {
        width = height = 0;
        path.reset();
        return;
    }
    const int32_t dpi = Dpi(GetPaper());
    auto info = std::make_shared<DPathInfo>();
    QSize extent;
    info->path.setFillRule(Qt::OddEvenFill);
    if (!BuildBarcodePath(info->path, extent, symbology, text, narrowBarWidth,
                          UnitsToDots(barHeight, dpi), textAlignment, showText, textAbove, ratio,
                          customFont ? &font : nullptr)) {
        width = height = 0;
        path.reset();
        return;
    }
    info->path.setFillRule(Qt::OddEvenFill);
    info->extentX = extent.width();
    info->extentY = extent.height();
    width = DotsToUnits(info->extentX, dpi);
    height = DotsToUnits(info->extentY, dpi);
    path = std::move(info);
}

bool DBarcode::SetProperties(const QString& text_, const QString& symbology_, int narrowBarWidth_,
                             int barHeight_, int textAlignment_, float ratio_, bool autoCheckDigit_,
                             bool showText_, bool textAbove_, bool includeCheckDigit_,
                             bool customFont_, const LogFontW* font_) {
    bool changed = false;
    auto store = [&changed](auto& field, const auto& value) {
        if (field != value) {
            field = value;
            changed = true;
        }
    };
    store(narrowBarWidth, narrowBarWidth_);
    store(barHeight, barHeight_);
    store(textAlignment, textAlignment_);
    store(ratio, ratio_);
    store(customFont, customFont_);
    if (font_ && !SameFont(*font_, font)) {
        font = *font_;
        if (customFont)
            changed = true;
    }
    store(text, text_);
    store(symbology, symbology_);
    store(autoCheckDigit, autoCheckDigit_);
    store(showText, showText_);
    store(textAbove, textAbove_);
    if (includeCheckDigit != includeCheckDigit_) {
        includeCheckDigit = includeCheckDigit_;
        RebuildPath();
        return true;
    }
    if (changed)
        RebuildPath();
    return changed;
}

bool DBarcode::SetText(const QString& text_) {
    if (text_.isNull() || text_ == text || !IsValidBarcodeText(symbology, text_))
        return false;
    text = text_;
    RebuildPath();
    return true;
}

void DBarcode::SetRect(const Rect& r) {
    y = r.top;
    const int64_t nw = static_cast<int64_t>(r.right) - r.left;
    const int64_t nh = static_cast<int64_t>(r.bottom) - r.top;
    // Without bars there is no bar-width unit to step in: the element only moves.
    const int64_t u = narrowBarWidth > 0 ? width / narrowBarWidth : 0;
    if (!path || u <= 0) {
        x = r.left;
        return;
    }
    auto setBarHeight = [&](int64_t boxHeight) {
        const int32_t t = GetTextHeight();
        if (showText) {
            barHeight = SaturateToInt32(std::max(boxHeight - t, static_cast<int64_t>(t)));
            RebuildPath();
            height = SaturateToInt32(static_cast<int64_t>(barHeight) + t);
        } else {
            barHeight = SaturateToInt32(std::max(boxHeight, static_cast<int64_t>(t)));
            RebuildPath();
        }
    };
    int64_t m = narrowBarWidth;
    if (nw > width) {
        if (narrowBarWidth < kMaxDraggedBarWidth)
            m = std::min<int64_t>(kMaxDraggedBarWidth, RoundQuotient(nw, u));
    } else if (nw < width) {
        if (narrowBarWidth > 1)
            m = std::max<int64_t>(1, RoundQuotient(nw, u));
    } else {
        x = r.left;
    }
    if (m != narrowBarWidth) {
        x = r.left;
        narrowBarWidth = static_cast<int32_t>(m);
        setBarHeight(nh);
        return;
    }
    if (nh != height)
        setBarHeight(nh);
}

void DBarcode::EndTrack(const Rect& press) {
    if (press.Width() != width || press.Height() != height)
        RebuildPath();
}

void DBarcode::MoveHandle(int code, int, int, int, int, int totalDx, int totalDy, int,
                          const Rect& press) {
    const int64_t u = narrowBarWidth > 0 ? width / narrowBarWidth : 0;
    if (!path || u <= 0)
        return; // nothing to size
    const QPoint d = Unrotated(rotation, totalDx, totalDy);
    int64_t L = press.left, T = press.top, Rt = press.right, B = press.bottom;
    const int64_t n = (Rt - L) / u;
    const int64_t t = GetTextHeight();
    const int64_t minHeight = showText ? 2 * t : t;
    auto moveLeft = [&] {
        int64_t k = RoundQuotient(d.x(), u);
        k = d.x() > 0 ? std::min(k, n - 1) : std::max(k, n - kMaxDraggedBarWidth);
        L = std::min(L + k * u, Rt);
    };
    auto moveRight = [&] {
        int64_t k = RoundQuotient(d.x(), u);
        k = d.x() > 0 ? std::min(k, kMaxDraggedBarWidth - n) : std::max(k, 1 - n);
        Rt = std::max(Rt + k * u, L);
    };
    auto moveTop = [&] { T = std::min(T + d.y(), B - minHeight); };
    auto moveBottom = [&] { B = std::max(B + d.y(), T + minHeight); };
    switch (code) {
    case 0:
        moveLeft();
        moveTop();
        break;
    case 1:
        moveTop();
        break;
    case 2:
        moveRight();
        moveTop();
        break;
    case 3:
        moveRight();
        break;
    case 4:
        moveRight();
        moveBottom();
        break;
    case 5:
        moveBottom();
        break;
    case 6:
        moveLeft();
        moveBottom();
        break;
    case 7:
        moveLeft();
        break;
    default:
        return;
    }
    SetRect(RotationCorrected(rotation, press, L, T, Rt, B));
}

void DBarcode::Draw(QPainter& g, bool selected, float s) const {
    const double xf = static_cast<double>(x) * s, yf = static_cast<double>(y) * s;
    const double wf = static_cast<double>(width) * s, hf = static_cast<double>(height) * s;
    RotationScope rotate(g, rotation, QPointF(xf, yf));
    if (path && path->IsDrawable())
        g.fillPath(ScaledPath(*path, xf, yf, wf, hf), QColor::fromRgba(0xFF000000));
    if (selected)
        DrawSelectionFrame(g, QRectF(xf, yf, wf, hf));
}

std::unique_ptr<DElement> DBarcode::Clone() const {
    return std::make_unique<DBarcode>(*this);
}

// ---- DBarcode2D ----

DBarcode2D::DBarcode2D(DPaper* paper) : DElement(ElementKind::Barcode2D, paper) {}

QString DBarcode2D::GetTypeName() const {
    return QStringLiteral("二维码");
}

Rect DBarcode2D::GetRect() const {
    return BoxRect(x, y, width, height);
}

int32_t DBarcode2D::ModuleWidth() const {
    return ClampModule(moduleWidth);
}

int32_t DBarcode2D::ModuleHeight() const {
    return ClampModule(moduleHeight);
}

void DBarcode2D::UpdateSize() {
    if (!path || !path->IsDrawable()) {
        width = height = 0;
        return;
    }
    const int32_t dpi = Dpi(GetPaper());
    height = DotsToUnits(static_cast<int64_t>(path->extentY) * ModuleHeight(), dpi);
    width = DotsToUnits(static_cast<int64_t>(path->extentX) * ModuleWidth(), dpi);
}

void DBarcode2D::RebuildPath() {
    if (text.isEmpty() || symbology.isEmpty()) {
        path.reset();
    } else {
        auto info = std::make_shared<DPathInfo>();
        QSize extent;
        if (BuildBarcode2DPath(info->path, extent, symbology, text, 1, 1, qrErrorLevel, qrVersion,
                               qrAutoExtent, qrMask)) {
            info->path.setFillRule(Qt::OddEvenFill);
            info->extentX = extent.width();
            info->extentY = extent.height();
            path = std::move(info);
        }
    }
    UpdateSize();
}

bool DBarcode2D::SetProperties(const QString& text_, const QString& symbology_, int moduleWidth_,
                               int moduleHeight_, int qrVersion_, int qrMask_, int qrErrorLevel_,
                               bool qrAutoExtent_) {
    bool resized = false, rebuild = false;
    auto store = [](auto& field, const auto& value, bool& mark) {
        if (field != value) {
            field = value;
            mark = true;
        }
    };
    store(moduleWidth, ClampModule(moduleWidth_), resized);
    store(moduleHeight, ClampModule(moduleHeight_), resized);
    store(text, text_, rebuild);
    store(symbology, symbology_, rebuild);
    store(qrVersion, qrVersion_, rebuild);
    store(qrMask, qrMask_, rebuild);
    store(qrErrorLevel, qrErrorLevel_, rebuild);
    if (qrAutoExtent != qrAutoExtent_) {
        qrAutoExtent = qrAutoExtent_;
        RebuildPath();
        return true;
    }
    if (rebuild)
        RebuildPath();
    else if (resized)
        UpdateSize();
    return rebuild || resized;
}

bool DBarcode2D::SetText(const QString& text_) {
    if (text_.isNull() || text_ == text)
        return false;
    text = text_;
    RebuildPath();
    return true;
}

void DBarcode2D::SetRect(const Rect& r) {
    x = r.left;
    y = r.top;
    if (!path || !path->IsDrawable())
        return; // without a symbol there is no module to step in
    const int64_t nw = static_cast<int64_t>(r.right) - r.left;
    const int64_t nh = static_cast<int64_t>(r.bottom) - r.top;
    bool changed = false;
    auto step = [&](int64_t size, int32_t current, int32_t& module) {
        const int32_t clamped = ClampModule(module);
        const int64_t unit = current / clamped;
        if (size <= 0 || current <= 0 || unit <= 0)
            return;
        const int32_t m =
            static_cast<int32_t>(std::clamp<int64_t>(RoundQuotient(size, unit), 1, kMaxModuleSize));
        if (m != module) {
            module = m;
            changed = true;
        }
    };
    step(nw, width, moduleWidth);
    step(nh, height, moduleHeight);
    if (changed)
        UpdateSize();
}

void DBarcode2D::MoveHandle(int code, int, int, int, int, int totalDx, int totalDy, int,
                            const Rect& press) {
    const int64_t u = width / ModuleWidth();
    const int64_t v = height / ModuleHeight();
    if (!path || u <= 0 || v <= 0)
        return; // nothing to size
    const QPoint d = Unrotated(rotation, totalDx, totalDy);
    int64_t L = press.left, T = press.top, Rt = press.right, B = press.bottom;
    const int64_t nu = (Rt - L) / u, nv = (B - T) / v;
    // Whole modules, about twice the mouse movement; leading edges are left and top.
    auto stepOf = [](int64_t delta, int64_t unit, int64_t n, bool leading) -> int64_t {
        if (delta == 0)
            return 0;
        const double q = 2.0 * static_cast<double>(delta) / static_cast<double>(unit);
        int64_t k = static_cast<int64_t>(q < 0 ? -std::floor(-q + 0.5) : std::floor(q + 0.5));
        if (leading)
            k = delta > 0 ? std::min(k, n - 1) : std::max(k, n - kMaxModuleSize);
        else
            k = delta > 0 ? std::min(k, kMaxModuleSize - n) : std::max(k, 1 - n);
        return k * unit;
    };
    const bool pdf = symbology.compare(QStringLiteral("PDF 417"), Qt::CaseInsensitive) == 0;
    if (pdf) {
        if (code == 0 || code == 6 || code == 7)
            L = std::min(L + stepOf(d.x(), u, nu, true), Rt);
        if (code == 2 || code == 3 || code == 4)
            Rt = std::max(Rt + stepOf(d.x(), u, nu, false), L);
        if (code == 0 || code == 1 || code == 2)
            T = std::min(T + stepOf(d.y(), v, nv, true), B);
        if (code == 4 || code == 5 || code == 6)
            B = std::max(B + stepOf(d.y(), v, nv, false), T);
    } else {
        // Square symbols: one step moves two edges together.
        auto leading = [&](int64_t s) {
            L = std::min(L + s, Rt);
            T = std::min(T + s, B);
        };
        auto trailing = [&](int64_t s) {
            Rt = std::max(Rt + s, L);
            B = std::max(B + s, T);
        };
        const bool horizontal =
            std::abs(static_cast<int64_t>(d.x())) >= std::abs(static_cast<int64_t>(d.y()));
        auto left = [&] { leading(stepOf(d.x(), u, nu, true)); };
        auto top = [&] { leading(stepOf(d.y(), v, nv, true)); };
        auto right = [&] { trailing(stepOf(d.x(), u, nu, false)); };
        auto bottom = [&] { trailing(stepOf(d.y(), v, nv, false)); };
        switch (code) {
        case 0:
            horizontal ? left() : top();
            break;
        case 1:
            top();
            break;
        case 2:
            horizontal ? right() : top();
            break;
        case 3:
            right();
            break;
        case 4:
            horizontal ? right() : bottom();
            break;
        case 5:
            bottom();
            break;
        case 6:
            horizontal ? left() : bottom();
            break;
        case 7:
            left();
            break;
        default:
            return;
        }
    }
    if (code < 0 || code > 7)
        return;
    SetRect(RotationCorrected(rotation, press, L, T, Rt, B));
}

void DBarcode2D::Draw(QPainter& g, bool selected, float s) const {
    const double xf = static_cast<double>(x) * s, yf = static_cast<double>(y) * s;
    const double wf = static_cast<double>(width) * s, hf = static_cast<double>(height) * s;
    RotationScope rotate(g, rotation, QPointF(xf, yf));
    if (path && path->IsDrawable()) {
        const QPainterPath modules = ScaledPath(*path, xf, yf, wf, hf);
        g.fillPath(modules, QColor::fromRgba(0xFF000000));
        if (logo && !logo->isNull()) {
            // A white rounded plate over the middle 23 %, the logo inside it.
            const QRectF b = modules.boundingRect();
            const double lw = 0.23 * b.width(), lh = 0.23 * b.height();
            const double fx = b.x() + (b.width() - lw) * 0.5;
            const double fy = b.y() + (b.height() - lh) * 0.5;
            const double r = 0.1 * lw;
            QPainterPath plate;
            plate.addRoundedRect(QRectF(fx, fy, lw, lh), r, r);
            g.fillPath(plate, QColor::fromRgba(0xFFFFFFFF));
            g.drawImage(QRectF(fx + r, fy + r, 0.8 * lw, 0.8 * lh), *logo,
                        QRectF(0, 0, logo->width(), logo->height()));
        }
    }
    if (selected)
        DrawSelectionFrame(g, QRectF(xf, yf, wf, hf));
}

std::unique_ptr<DElement> DBarcode2D::Clone() const {
    return std::make_unique<DBarcode2D>(*this);
}

} // namespace vantrix
