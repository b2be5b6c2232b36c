#include "model/Encoding.h"

#include <QUuid>
#include <algorithm>
#include <cstring>

namespace vantrix {

namespace {

int lengthOf(const char* text, int length) {
    return length < 0 ? static_cast<int>(std::strlen(text)) : length;
}

int lengthOf(const char16_t* text, int length) {
    if (length >= 0)
        return length;
    int n = 0;
    while (text[n] != u'\0')
        ++n;
    return n;
}

} // namespace

bool Utf8ToWideBuffer(const char* text, int length, std::vector<char16_t>& out) {
    out.clear();
    if (text == nullptr || length == 0)
        return false;
    const int n = lengthOf(text, length);
    if (n == 0)
        return false;
    const QString converted = QString::fromUtf8(text, n);
    out.assign(converted.utf16(), converted.utf16() + converted.size());
    return true;
}

void Utf8ToWide(const char* text, int length, QString& out) {
    out.clear();
    std::vector<char16_t> buffer;
    if (Utf8ToWideBuffer(text, length, buffer))
        out = QString::fromUtf16(buffer.data(), static_cast<qsizetype>(buffer.size()));
}

void Utf8StringToWideInto(const std::string& in, QString& out) {
    Utf8ToWide(in.data(), static_cast<int>(in.size()), out);
}

QString Utf8StringToWide(const std::string& in) {
    QString out;
    Utf8StringToWideInto(in, out);
    return out;
}

QString Utf8PtrToWide(const char* text) {
    QString out;
    Utf8ToWide(text, -1, out);
    return out;
}

bool WideToUtf8Buffer(const char16_t* text, int length, std::vector<char>& out) {
    out.clear();
    if (text == nullptr || length == 0)
        return false;
    const int n = lengthOf(text, length);
    if (n == 0)
        return false;
    const QByteArray converted = QString::fromUtf16(text, n).toUtf8();
    out.assign(converted.begin(), converted.end());
    return true;
}

void WideToUtf8(const char16_t* text, int length, std::string& out) {
    out.clear();
    std::vector<char> buffer;
    if (WideToUtf8Buffer(text, length, buffer))
        out.assign(buffer.begin(), buffer.end());
}

std::string WideStringToUtf8(const QString& in) {
    std::string out;
    WideToUtf8(reinterpret_cast<const char16_t*>(in.utf16()), static_cast<int>(in.size()), out);
    return out;
}

std::string WidePtrToUtf8(const char16_t* text) {
    std::string out;
    WideToUtf8(text, -1, out);
    return out;
}

bool UrlEncode(const char16_t* text, int length, QString& out) {
    if (text == nullptr || length < 1)
        return false;
    return UrlEncodeString(QString::fromUtf16(text, length), out);
}

bool UrlEncodeString(const QString& in, QString& out) {
    out.clear();
    if (in.isEmpty())
        return false;
    auto appendBytes = [&out](const QString& piece) {
        static const char hex[] = "0123456789ABCDEF";
        for (unsigned char byte : piece.toUtf8()) {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[byte >> 4]);
            out += QLatin1Char(hex[byte & 0xF]);
        }
    };
    const qsizetype n = in.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = in.at(i).unicode();
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            const bool pair = unit <= 0xDBFF && i + 1 < n && in.at(i + 1).isLowSurrogate();
            if (!pair)
                return false;
            appendBytes(in.mid(i, 2));
            ++i;
        } else if ((unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') ||
                   (unit >= u'0' && unit <= u'9')) {
            out += QChar(unit);
        } else {
            appendBytes(QString(QChar(unit)));
        }
    }
    return true;
}

void Base64Decode(const char* text, int length, std::vector<char>& out) {
    out.clear();
    if (text == nullptr || length <= 0)
        return;
    auto value = [](char c) -> unsigned {
        if (c >= 'A' && c <= 'Z')
            return static_cast<unsigned>(c - 'A');
        if (c >= 'a' && c <= 'z')
            return static_cast<unsigned>(c - 'a' + 26);
        if (c >= '0' && c <= '9')
            return static_cast<unsigned>(c - '0' + 52);
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return 0;
    };
    // Characters past `length` read as '=' so an incomplete last group decodes as far as it goes.
    auto at = [&](int i) { return i < length ? text[i] : '='; };
    int i = 0;
    while (i < length) {
        if (text[i] == '\r' || text[i] == '\n') {
            ++i;
            continue;
        }
        const unsigned p = value(at(i));
        const unsigned q = value(at(i + 1));
        out.push_back(static_cast<char>((p * 4 + q / 16) & 0xFF));
        if (at(i + 2) != '=') {
            const unsigned r = value(at(i + 2));
            out.push_back(static_cast<char>((q * 16 + r / 4) % 256));
            if (at(i + 3) != '=')
                out.push_back(static_cast<char>((r * 64 + value(at(i + 3))) % 256));
        }
        i += 4;
    }
}

void Md5::Reset() {
    hash_.reset();
    std::fill(std::begin(digest_), std::end(digest_), 0);
    finished_ = false;
}

void Md5::Update(const void* data, unsigned length) {
    hash_.addData(QByteArrayView(static_cast<const char*>(data), length));
    finished_ = false;
}

const unsigned char* Md5::Digest() {
    if (!finished_) {
        // result() finishes a copy of the running context, so feeding can go on.
        const QByteArray result = hash_.result();
        std::memcpy(digest_, result.constData(), sizeof digest_);
        finished_ = true;
    }
    return digest_;
}

std::string Md5::HexDigest() {
    static const char hex[] = "0123456789ABCDEF";
    const unsigned char* d = Digest();
    std::string out;
    for (int i = 0; i < 16; ++i) {
        out += hex[d[i] >> 4];
        out += hex[d[i] & 0xF];
    }
    return out;
}

bool CreateGuidString(QString& out) {
    const QUuid id = QUuid::createUuid();
    if (id.isNull())
        return false;
    out = id.toString(QUuid::WithoutBraces).toUpper();
    return true;
}

bool CreateGuidStringA(std::string& out) {
    QString text;
    if (!CreateGuidString(text))
        return false;
    out = text.toStdString();
    return true;
}

bool IsGuidText(const QString& text) {
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t c = text.at(i).unicode();
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return false;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) {
            return false;
        }
    }
    return true;
}

} // namespace vantrix
