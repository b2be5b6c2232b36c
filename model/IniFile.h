#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vantrix {

struct IniDocument;

// The keys of one section in file order, names as stored, each with its whole value. Of keys
// of the same name (without regard to case) the first counts.
using IniKeys = std::vector<std::pair<QString, QString>>;

// One version of an ini file, parsed once: many reads without going back to the disk.
class IniSnapshot {
public:
    // At most CIniFile::kMaxValueLength characters; "" and false when the section or key is
    // missing.
    bool ReadString(const QString& section, const QString& key, QString& value) const;
    int ReadInt(const QString& section, const QString& key, int defaultValue) const;
    // The keys of the first section of that name (empty when there is none), for reading many
    // keys in one pass.
    const IniKeys& Keys(const QString& section) const;
    // Why the file was not read ("" for a readable or missing file).
    QString Problem() const;

private:
    friend class CIniFile;
    explicit IniSnapshot(std::shared_ptr<const IniDocument> doc) : doc_(std::move(doc)) {}
    std::shared_ptr<const IniDocument> doc_;
};

// One ini file read and written with the Windows private-profile rules: section and key
// names compare without case, values are trimmed and lose one pair of enclosing quotes,
// the first of duplicate sections or keys wins. Every read sees the file as it is on disk:
// a parse is kept per file version (device, inode, size and change times) and made again
// when any of them differs. Files are UTF-8 without BOM; writes keep every other line and go
// through a temporary file and a rename. A file over kMaxFileBytes is not read (reads give
// the defaults, writes fail) and Problem() says so.
class CIniFile {
public:
    CIniFile() = default;
    explicit CIniFile(const QString& path) : path_(path) {}
    virtual ~CIniFile() = default;

    const QString& path() const { return path_; }

    // Section names in file order; returns the character count the names occupy
    // (each name and its NUL), 0 for a missing file.
    int GetSectionNames(QStringList& out) const;
    // At most 259 characters of the value; "" when the file, section or key is missing.
    // Returns the number of characters copied.
    int ReadString(const QString& section, const QString& key, QString& value) const;
    // Leading sign and decimal digits of the value; defaultValue when the key is missing
    // or its value is empty.
    int ReadInt(const QString& section, const QString& key, int defaultValue) const;
    // Creates the file and the section when needed (not the folder).
    bool WriteInt(const QString& section, const QString& key, int value) const;
    bool WriteString(const QString& section, const QString& key, const QString& value) const;
    // Removes the section with all its keys (every section of that name, so no later
    // duplicate takes its place). True when nothing of that name is left.
    bool DeleteSection(const QString& section) const;

    // The file as it is now, for a batch of reads of one version.
    IniSnapshot Snapshot() const;
    // "" when the file reads (or does not exist); otherwise the message for the user.
    QString Problem() const;

    static constexpr int kMaxSections = 512;
    static constexpr int kMaxSectionName = 50;
    static constexpr int kMaxValueLength = 259;
    // No settings or scheme file comes near this.
    static constexpr int64_t kMaxFileBytes = 4LL << 20;

private:
    QString path_;
};

// The profile rule for numbers: leading sign and decimal digits, the low 32 bits kept;
// defaultValue for an empty text.
int ProfileInt(const QString& text, int defaultValue);

// The program folder: the executable's folder, or the folder named by the environment
// variable QVR_PROGRAM_DIR when it is set (tests point it at a temporary folder).
QString GetProgramDir();
// Full path of the program file (in the program folder).
QString GetProgramFilePath();
// The program's settings file: the program file's full path with ".ini" appended.
QString GetAppIniPath();
// The program folder followed by "/bind.ini".
QString GetBindIniPath();
// path = program folder + "/Solution/" + name + ".ini"; true when that file exists and is
// not a folder. Only a label id of the GUID text form is accepted: any other name gives
// false and an empty path without touching the file system.
bool GetSolutionIniPath(const QString& name, QString& path);

} // namespace vantrix
