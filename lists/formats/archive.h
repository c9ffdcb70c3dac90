// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Packed files read from memory: a zip archive (an Anki package, a Mnemosyne export),
// zstd and gzip streams. Nothing is ever
// written to disk, so an entry's name is only a name; and every entry is read up to a cap,
// so that a small archive cannot unpack into gigabytes.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace lists::formats {

class ZipArchive {
public:
    // Empty, with `error` set, when `content` is not a zip archive, or an entry's name
    // climbs out of the archive ("..", an absolute path), which no honest writer makes.
    static std::optional<ZipArchive> open(const QByteArray& content, QString& error);
    ZipArchive(ZipArchive&&) noexcept;
    ZipArchive& operator=(ZipArchive&&) noexcept;
    ~ZipArchive();

    const QStringList& names() const { return names_; }
    bool contains(const QString& name) const { return names_.contains(name); }
    // The entry's bytes; empty with `error` set when it is missing, damaged, or would
    // unpack to more than `cap` bytes (checked against the size it declares before
    // unpacking, and again while unpacking).
    std::optional<QByteArray> read(const QString& name, qint64 cap, QString& error) const;

private:
    struct Handle;
    explicit ZipArchive(std::unique_ptr<Handle> h);
    std::unique_ptr<Handle> handle_;
    QStringList names_;
};

// A zstd or gzip stream unpacked, up to `cap` bytes; empty with `error` set otherwise.
std::optional<QByteArray> unzstd(const QByteArray& packed, qint64 cap, QString& error);
std::optional<QByteArray> gunzip(const QByteArray& packed, qint64 cap, QString& error);
bool isGzip(const QByteArray& content);

// Bytes of a size in words: "1.5 MB", "300 kB".
QString sizeInWords(qint64 bytes);

}  // namespace lists::formats
