#pragma once
// INI-style text files with the profile rules of the files the programs
// exchange: section and key names match without regard to case, writing a
// key into an existing file replaces its value where it stands and keeps
// every other line (comments, foreign sections, key order), a new key goes
// to the end of its section and a new section to the end of the file.
// QSettings cannot do this: it rewrites whole files, escapes blanks in
// section names and compares keys by case.
//
// The file is read once (load) and written once (save, through SafeSave)
// with CR LF line ends in Latin-1; reading accepts CR LF or LF, and UTF-8
// with a byte order mark. Values read are trimmed of blanks.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace core {

class IniFile {
public:
    explicit IniFile(QString path = QString());

    const QString& path() const { return m_path; }

    // Reads the file. A missing file is an empty one (true); a file that
    // exists but cannot be read, or is not a regular file, gives false and
    // errorString().
    bool load();
    // Parses text as the file's content (the same rules as load).
    void loadFromBytes(const QByteArray& bytes);
    // Writes the file, creating it when missing. False and errorString()
    // when it cannot be written; the old file is then untouched.
    bool save();
    QByteArray toBytes() const;
    QString errorString() const { return m_error; }

    // std::nullopt when the section or key is missing.
    std::optional<QString> value(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    // Names as written in the file, in file order.
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Line breaks in the value become blanks: a value is one line.
    void writeString(const QString& section, const QString& key, const QString& value);
    // Removes the section header and every line up to the next section.
    void eraseSection(const QString& section);
    // Removes one key line.
    void deleteKey(const QString& section, const QString& key);

private:
    struct Line {
        enum class Kind { Other, Section, Key };
        Kind kind = Kind::Other;
        QString text;  // the whole line as read (Other) or as it will be written
        QString name;  // section or key name, trimmed
        QString value; // key value, trimmed
    };

    // [begin, end) line range of a section's body; begin points at the
    // header. std::nullopt when missing.
    std::optional<std::pair<int, int>> sectionRange(const QString& section) const;
    int findKey(const QString& section, const QString& key) const;

    QString m_path;
    QString m_error;
    std::vector<Line> m_lines;
};

} // namespace core
