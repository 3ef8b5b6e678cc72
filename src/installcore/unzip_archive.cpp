/*
 * Wraps a libzip archive and turns its failures into statuses with a text in error_. A caller
 * opens the archive, describes a member by its index and hands that MemberInfo back to read or
 * readCompressed, which rely on its index and sizes. Uncompressed data goes to the caller's sink
 * piece by piece. Imploded members take a separate path through explodeMember, which also needs
 * header flags read from the archive's path.
 */
#include "installcore/unzip_archive.h"

#include "installcore/explode.h"
#include "installcore/unzip_entry_flags.h"
#include "installcore/unzip_report.h"

#include <cstdlib>
#include <sys/stat.h>

namespace {

constexpr size_t kReadChunk = 256 * 1024;
constexpr uint16_t kExtendedTimestampId = 0x5455;
constexpr uint16_t kLargeWindowFlag = 2;
constexpr uint16_t kLiteralTreeFlag = 4;

/// The modification time of the extended timestamp field, when the member has one.
bool extendedModificationTime(zip_t* zip, uint64_t index, time_t& modified) {
    zip_uint16_t length = 0;
    const zip_uint8_t* field =
        zip_file_extra_field_get_by_id(zip, index, kExtendedTimestampId, 0, &length, ZIP_FL_CENTRAL);
    // The field must hold a flag byte and four bytes of time, and bit 0 of the flags says that the
    // modification time is there.
    if (!field || length < 5 || !(field[0] & 1)) {
        return false;
    }
    // The seconds are stored lowest byte first: 80 51 01 00 (hex) gives 0x15180, that is 86400,
    // one day after the epoch. Each byte is widened to unsigned first, as shifting a high byte by
    // 24 would overflow an int.
    modified = static_cast<time_t>(static_cast<uint32_t>(field[1]) | static_cast<uint32_t>(field[2]) << 8 |
                                   static_cast<uint32_t>(field[3]) << 16 | static_cast<uint32_t>(field[4]) << 24);
    return true;
}

/// libzip turns every member's DOS time into a time_t with mktime, and while
/// TZ is unset glibc looks at /etc/localtime again at each call. Naming that
/// same file in TZ keeps the zone and spares a system call per member.
void settleTimeZone() {
    if (!getenv("TZ")) {
        setenv("TZ", ":/etc/localtime", 0);
    }
}

}  // namespace

std::string libzipText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

int ZipArchive::open(const std::string& path) {
    settleTimeZone();
    int code = 0;
    zip_.reset(zip_open(path.c_str(), ZIP_RDONLY, &code));
    if (zip_) {
        path_ = path;
        return kUnzipOk;
    }
    error_ = libzipText(code);
    switch (code) {
    case ZIP_ER_NOENT:
    case ZIP_ER_OPEN:
        return kUnzipArchiveMissing;
    case ZIP_ER_MEMORY:
        return kUnzipNoMemory;
    default:
        return kUnzipSevereError;
    }
}

uint64_t ZipArchive::memberCount() const {
    zip_int64_t count = zip_get_num_entries(zip_.get(), 0);
    // libzip answers -1 when there is no archive, which counts as no members here.
    return count > 0 ? static_cast<uint64_t>(count) : 0;
}

bool ZipArchive::describe(uint64_t index, MemberInfo& info) {
    zip_stat_t st;
    // The raw flag keeps the name byte for byte as stored, without a conversion to UTF-8.
    if (zip_stat_index(zip_.get(), index, ZIP_FL_ENC_RAW, &st) != 0) {
        error_ = zip_strerror(zip_.get());
        return false;
    }
    info = MemberInfo();
    info.index = index;
    info.name = st.name;
    info.crc = st.crc;
    info.size = st.size;
    info.compressedSize = st.comp_size;
    info.method = st.comp_method;
    info.encrypted = st.encryption_method != ZIP_EM_NONE;
    // The extended field is preferred because it counts seconds in UTC, while the DOS time has
    // steps of two seconds and no time zone.
    if (!extendedModificationTime(zip_.get(), index, info.modified.tv_sec)) {
        info.modified.tv_sec = st.mtime;
    }
    bool endsWithSlash = !info.name.empty() && info.name.back() == '/';
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(zip_.get(), index, 0, &system, &attributes);
    // Unix archives keep the file mode in the upper 16 bits: attributes 0x81A40000 give 0100644, a
    // regular file with permissions 0644.
    mode_t unixMode = system == ZIP_OPSYS_UNIX ? static_cast<mode_t>(attributes >> 16) : 0;
    // A trailing slash makes a directory even when no Unix mode is recorded, and it wins over the
    // link bits.
    if (endsWithSlash || S_ISDIR(unixMode)) {
        info.kind = MemberKind::directory;
    } else if (S_ISLNK(unixMode)) {
        info.kind = MemberKind::symbolicLink;
    }
    // Zero means another system, or a Unix member without a recorded mode; both get the general
    // defaults.
    if (unixMode != 0) {
        info.permissions = unixMode & 0777;
    } else {
        info.permissions = info.kind == MemberKind::directory ? 0777 : 0666;
    }
    return true;
}

ReadStatus ZipArchive::read(const MemberInfo& info, const MemberSink& sink) {
    bool imploded = info.method == ZIP_CM_IMPLODE;
    ZipFile file(zip_fopen_index(zip_.get(), info.index, imploded ? ZIP_FL_COMPRESSED : 0));
    if (!file) {
        return fail(zip_get_error(zip_.get()));
    }
    if (imploded) {
        return explodeMember(info, file, sink);
    }
    buffer_.resize(kReadChunk);
    uint64_t delivered = 0;
    for (;;) {
        zip_int64_t n = zip_fread(file.get(), buffer_.data(), buffer_.size());
        if (n < 0) {
            // libzip checks the CRC-32 at the end of the data; a short stream shows up as a CRC error.
            ReadStatus status = fail(zip_file_get_error(file.get()));
            if (status == ReadStatus::badCrc && delivered != info.size) {
                error_ = "the data ends early";
                return ReadStatus::badData;
            }
            return status;
        }
        if (n == 0) {
            break;
        }
        delivered += static_cast<uint64_t>(n);
        // Checked before the sink sees the chunk, so the sink gets no byte beyond the recorded
        // size. For a size of 300000, chunks of 262144 and 37856 pass, and anything after them
        // ends the read.
        if (delivered > info.size) {
            error_ = "more data than recorded";
            return ReadStatus::badData;
        }
        if (!sink(buffer_.data(), static_cast<size_t>(n))) {
            return ReadStatus::refused;
        }
    }
    // The stream can also end without an error and still be short, so the total is compared once
    // more.
    if (delivered != info.size) {
        error_ = "less data than recorded";
        return ReadStatus::badData;
    }
    return ReadStatus::ok;
}

ReadStatus ZipArchive::readCompressed(const MemberInfo& info, std::vector<unsigned char>& bytes) {
    ZipFile file(zip_fopen_index(zip_.get(), info.index, ZIP_FL_COMPRESSED));
    if (!file) {
        return fail(zip_get_error(zip_.get()));
    }
    size_t wanted = static_cast<size_t>(info.compressedSize);
    // The vector is not shrunk, so that one buffer can serve many members; bytes past
    // compressedSize may be left from an earlier one.
    if (bytes.size() < wanted) {
        bytes.resize(wanted);
    }
    size_t got = 0;
    // One zip_fread may deliver less than asked for, so reading goes on until all is there or the
    // data ends.
    while (got < wanted) {
        zip_int64_t n = zip_fread(file.get(), bytes.data() + got, wanted - got);
        if (n < 0) {
            return fail(zip_file_get_error(file.get()));
        }
        if (n == 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    if (got != wanted) {
        error_ = libzipText(ZIP_ER_EOF);
        return ReadStatus::unexpectedEnd;
    }
    return ReadStatus::ok;
}

ReadStatus ZipArchive::explodeMember(const MemberInfo& info, ZipFile& file, const MemberSink& sink) {
    // The flags are kept for later imploded members; a read that gave nothing is tried again at
    // the next one.
    if (!entryFlags_) {
        entryFlags_ = readEntryFlags(path_);
    }
    // The table is indexed by member number, so its length must agree with libzip's count; this
    // also keeps the index below in range.
    if (!entryFlags_ || entryFlags_->size() != memberCount()) {
        error_ = "unreadable central directory";
        return ReadStatus::badData;
    }
    uint16_t flags = (*entryFlags_)[info.index];
    // Flags of 6 set both options, 2 only the large window and 4 only the literal tree.
    ImplodeOptions options{(flags & kLargeWindowFlag) != 0, (flags & kLiteralTreeFlag) != 0};
    ReadStatus inputStatus = ReadStatus::ok;
    auto input = [&](unsigned char* buffer, size_t size) -> long {
        zip_int64_t n = zip_fread(file.get(), buffer, size);
        if (n < 0) {
            // explode only reports that its input failed, so the precise status is kept here for
            // the inputError case.
            inputStatus = fail(zip_file_get_error(file.get()));
        }
        return static_cast<long>(n);
    };
    switch (explode(options, info.size, input, sink)) {
    case ExplodeStatus::ok:
        return ReadStatus::ok;
    case ExplodeStatus::inputError:
        return inputStatus;
    case ExplodeStatus::outputRefused:
        return ReadStatus::refused;
    case ExplodeStatus::badData:
        break;
    }
    error_ = "invalid imploded data";
    return ReadStatus::badData;
}

ReadStatus ZipArchive::fail(zip_error_t* error) {
    // The text is copied while the libzip error still exists, as the callers' file handle closes
    // when they return.
    error_ = zip_error_strerror(error);
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_CRC:
        return ReadStatus::badCrc;
    case ZIP_ER_EOF:
        return ReadStatus::unexpectedEnd;
    case ZIP_ER_MEMORY:
        return ReadStatus::noMemory;
    default:
        return ReadStatus::badData;
    }
}
