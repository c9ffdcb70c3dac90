// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/formats/archive.h"

#include <zip.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>

namespace lists::formats {

// Unpacks packages held in memory: zip entries, zstd data and gzip data, with the output of each
// reader held to a byte cap given by the caller. A zip is opened once, its entry names are checked
// and collected, and read() then unpacks a single entry by name through the same libzip handle.
// Failures come back as an empty optional plus an error phrase that lacks its subject ("is damaged
// gzip data"), so it has to be joined to a name. The destructor body runs before the members go,
// so libzip lets go of the buffer before the bytes are freed.
struct ZipArchive::Handle {
    QByteArray content;  // libzip reads from it: it lives as long as the archive
    zip_t* zip = nullptr;
    ~Handle() {
        if (zip) zip_discard(zip);
    }
};

ZipArchive::ZipArchive(std::unique_ptr<Handle> h) : handle_(std::move(h)) {}
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;
// The moves and the destructor are defaulted here, below Handle, because unique_ptr can delete it
// only where the type is complete.
ZipArchive::~ZipArchive() = default;

namespace {

// Tells whether a name is absolute or has ".." as a whole path part, with either slash. "a/../b"
// and "..\x" are caught, while "a..b" passes because its dots are not a part by themselves.
bool climbsOut(const QString& name) {
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))) return true;
    if (name.size() > 1 && name[1] == QLatin1Char(':')) return true;  // C:\...
    const QStringList parts =
        QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    return parts.contains(QStringLiteral(".."));
}

}  // namespace

std::optional<ZipArchive> ZipArchive::open(const QByteArray& content, QString& error) {
    auto h = std::make_unique<Handle>();
    h->content = content;
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* source =
        zip_source_buffer_create(h->content.constData(), zip_uint64_t(h->content.size()), 0, &zerr);
    if (source) {
        h->zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
        // libzip takes over the source only when the open succeeds; after a failure it still
        // belongs to this function.
        if (!h->zip) zip_source_free(source);
    }
    if (!h->zip) {
        error = QStringLiteral("is not a readable zip archive (%1)")
                    .arg(QString::fromUtf8(zip_error_strerror(&zerr)));
        zip_error_fini(&zerr);
        return std::nullopt;
    }
    zip_error_fini(&zerr);
    // From here the archive owns the handle, so the early return for a bad name also closes the
    // zip.
    ZipArchive archive(std::move(h));
    const zip_int64_t count = zip_get_num_entries(archive.handle_->zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive.handle_->zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        // An entry whose name cannot be had is kept as an empty name, so names_ stays in step with
        // the entry indexes.
        const QString name = QString::fromUtf8(raw ? raw : "");
        if (climbsOut(name)) {
            error = QStringLiteral(
                        "holds an entry named \"%1\", which points outside the "
                        "archive; no program writes such a package, so it is not read")
                        .arg(name.left(100));
            return std::nullopt;
        }
        archive.names_ << name;
    }
    return archive;
}

std::optional<QByteArray> ZipArchive::read(const QString& name, qint64 cap, QString& error) const {
    const QByteArray utf8 = name.toUtf8();
    const zip_int64_t index = zip_name_locate(handle_->zip, utf8.constData(), ZIP_FL_ENC_GUESS);
    if (index < 0) {
        error = QStringLiteral("holds no entry \"%1\"").arg(name);
        return std::nullopt;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    // The declared size must be known, since it serves below as the limit on what is unpacked.
    if (zip_stat_index(handle_->zip, zip_uint64_t(index), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_SIZE)) {
        error = QStringLiteral("its entry \"%1\" cannot be read").arg(name);
        return std::nullopt;
    }
    auto tooLarge = [&] {
        error = QStringLiteral(
                    "its entry \"%1\" unpacks to more than %2; it is not read "
                    "(a package of word lists is far smaller)")
                    .arg(name, sizeInWords(cap));
    };
    // This refuses an oversized entry before a byte of it is unpacked. An entry of exactly cap
    // bytes is still read.
    if (st.size > zip_uint64_t(cap)) {
        tooLarge();
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen_index(handle_->zip, zip_uint64_t(index), 0);
    if (!file) {
        error = QStringLiteral("its entry \"%1\" cannot be unpacked (%2)")
                    .arg(name, QString::fromUtf8(zip_strerror(handle_->zip)));
        return std::nullopt;
    }
    QByteArray bytes;
    // The first reservation stops at 16 MB whatever the entry declares: a declared 200 MB within
    // the cap takes that much only as the data really arrives.
    bytes.reserve(qsizetype(std::min<zip_uint64_t>(st.size, 16 * 1024 * 1024)));  // grows if true
    char buffer[65536];
    bool failed = false;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            error = QStringLiteral("its entry \"%1\" is damaged (%2)")
                        .arg(name, QString::fromUtf8(zip_file_strerror(file)));
            // A flag instead of a return, so that the entry is closed below on success and failure
            // alike.
            failed = true;
            break;
        }
        if (n == 0) break;
        // The declared size can lie; what comes out is counted too, so that it never
        // grows past what was declared.
        if (bytes.size() + n > qint64(st.size)) {
            error = QStringLiteral(
                        "its entry \"%1\" is damaged: it unpacks to more than the "
                        "%2 bytes it declares")
                        .arg(name)
                        .arg(st.size);
            failed = true;
            break;
        }
        bytes.append(buffer, qsizetype(n));
    }
    zip_fclose(file);
    if (failed) return std::nullopt;
    return bytes;
}

// Checks the size in the frame header first, when there is one, then counts the real output
// against cap as well, since a frame may leave its size out.
std::optional<QByteArray> unzstd(const QByteArray& packed, qint64 cap, QString& error) {
    const unsigned long long declared =
        ZSTD_getFrameContentSize(packed.constData(), size_t(packed.size()));
    if (declared == ZSTD_CONTENTSIZE_ERROR) {
        error = QStringLiteral("is not zstd-compressed");
        return std::nullopt;
    }
    if (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared > (unsigned long long)cap) {
        error = QStringLiteral("unpacks to more than %1").arg(sizeInWords(cap));
        return std::nullopt;
    }
    std::unique_ptr<ZSTD_DStream, size_t (*)(ZSTD_DStream*)> stream(ZSTD_createDStream(),
                                                                    ZSTD_freeDStream);
    ZSTD_initDStream(stream.get());
    ZSTD_inBuffer in{packed.constData(), size_t(packed.size()), 0};
    QByteArray out;
    if (declared != ZSTD_CONTENTSIZE_UNKNOWN) out.reserve(qsizetype(declared));
    QByteArray chunk(int(ZSTD_DStreamOutSize()), Qt::Uninitialized);
    size_t last = 1;
    // A result of 0 means a frame is finished and flushed. Input left after that starts another
    // frame; a nonzero result with the input used up means output may still wait inside the
    // decoder, so the loop goes round again to drain it.
    while (in.pos < in.size || last != 0) {
        ZSTD_outBuffer o{chunk.data(), size_t(chunk.size()), 0};
        last = ZSTD_decompressStream(stream.get(), &o, &in);
        if (ZSTD_isError(last)) {
            error = QStringLiteral("is damaged zstd data (%1)")
                        .arg(QString::fromUtf8(ZSTD_getErrorName(last)));
            return std::nullopt;
        }
        // Checked before the append, so out never holds more than cap bytes.
        if (out.size() + qint64(o.pos) > cap) {
            error = QStringLiteral("unpacks to more than %1").arg(sizeInWords(cap));
            return std::nullopt;
        }
        out.append(chunk.constData(), qsizetype(o.pos));
        // No input left and nothing more came out: if the decoder still expects data, the frame
        // was broken off.
        if (o.pos == 0 && in.pos == in.size) {
            if (last != 0) {
                error = QStringLiteral("is cut short (zstd data without its end)");
                return std::nullopt;
            }
            break;
        }
    }
    return out;
}

bool isGzip(const QByteArray& content) {
    // The casts matter where char is signed: 0x8b would otherwise compare as a negative number.
    return content.size() >= 2 && uchar(content[0]) == 0x1f && uchar(content[1]) == 0x8b;
}

std::optional<QByteArray> gunzip(const QByteArray& packed, qint64 cap, QString& error) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
    // format.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
        error = QStringLiteral("cannot be unpacked (zlib)");
        return std::nullopt;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    z.avail_in = uInt(packed.size());
    QByteArray out;
    char chunk[65536];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        // The output buffer is fresh on each round, so Z_BUF_ERROR can only mean that the input
        // ran out before the end of the stream. Empty input ends here too.
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&z);
            error = rc == Z_BUF_ERROR ? QStringLiteral("is cut short (gzip data without its end)")
                                      : QStringLiteral("is damaged gzip data");
            return std::nullopt;
        }
        const qint64 n = qint64(sizeof chunk - z.avail_out);
        if (out.size() + n > cap) {
            // zlib's state is not freed by itself, so each way out after a successful init has to
            // call inflateEnd.
            inflateEnd(&z);
            error = QStringLiteral("unpacks to more than %1").arg(sizeInWords(cap));
            return std::nullopt;
        }
        out.append(chunk, qsizetype(n));
    }
    inflateEnd(&z);
    return out;
}

// Units are powers of 1024. Megabytes keep one decimal unless it is zero: 1572864 gives "1.5 MB",
// 2097152 gives "2 MB". Kilobytes are rounded down, so 2047 gives "1 kB".
QString sizeInWords(qint64 bytes) {
    if (bytes >= 1024 * 1024) {
        QString mb = QString::number(double(bytes) / (1024 * 1024), 'f', 1);
        if (mb.endsWith(QLatin1String(".0"))) mb.chop(2);
        return mb + QStringLiteral(" MB");
    }
    if (bytes >= 1024) return QStringLiteral("%1 kB").arg(bytes / 1024);
    return QStringLiteral("%1 bytes").arg(bytes);
}

}  // namespace lists::formats
