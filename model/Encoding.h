#pragma once

#include <QCryptographicHash>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace vantrix {

// UTF-8 <-> UTF-16. Invalid input is converted with replacement characters, never refused.
// A negative length means "up to the terminating NUL". Every function clears its output.
bool Utf8ToWideBuffer(const char* text, int length, std::vector<char16_t>& out);
void Utf8ToWide(const char* text, int length, QString& out);
void Utf8StringToWideInto(const std::string& in, QString& out);
QString Utf8StringToWide(const std::string& in);
QString Utf8PtrToWide(const char* text);

bool WideToUtf8Buffer(const char16_t* text, int length, std::vector<char>& out);
void WideToUtf8(const char16_t* text, int length, std::string& out);
std::string WideStringToUtf8(const QString& in);
std::string WidePtrToUtf8(const char16_t* text);

// Percent-encoding for form bodies: only A-Z, a-z and 0-9 stay as they are.
bool UrlEncode(const char16_t* text, int length, QString& out);
bool UrlEncodeString(const QString& in, QString& out);

// Decodes the first `length` characters of Base64 text; CR and LF between groups are skipped.
void Base64Decode(const char* text, int length, std::vector<char>& out);

// MD5 whose digest can be read mid-stream and the stream continued afterwards.
class Md5 {
public:
    void Reset();
    void Update(const void* data, unsigned length);
    const unsigned char* Digest();
    // The digest as 32 upper-case hexadecimal digits.
    std::string HexDigest();

private:
    QCryptographicHash hash_{QCryptographicHash::Md5};
    unsigned char digest_[16] = {};
    bool finished_ = false;
};

// A new random GUID as 36 upper-case characters "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX".
bool CreateGuidString(QString& out);
bool CreateGuidStringA(std::string& out);

// True for a label id of the GUID text form above (upper-case hex, dashes at 9, 14, 19, 24).
bool IsGuidText(const QString& text);

} // namespace vantrix
