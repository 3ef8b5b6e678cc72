/*
 * Turns one archive member into a finished temporary file, from the archive itself or from
 * compressed bytes already in memory. Both routes go through writeOut and differ only in what
 * feeds its sink. The outcome stays in the member's fields for the thread that puts the file in
 * place.
 */
#include "installcore/unzip_member_inflation.h"

#include "installcore/unzip_compressed_data.h"

#include <cerrno>

template <typename Read>
void InflatingMember::writeOut(Read read, const std::atomic<bool>* cancelled) {
    if (!entry.createFile(directory->get())) {
        writeError = errno;
    } else {
        status = read([&](const unsigned char* data, size_t size) {
            if (cancelled && *cancelled) {
                return false;
            }
            if (entry.write(data, size)) {
                return true;
            }
            writeError = errno;
            return false;
        });
        // A CRC-32 mismatch skips the finishing but sets no writeError, so the reader of the
        // result must check crcMatches() as well.
        if (status == ReadStatus::ok && crcMatches() && !entry.finishFile(permissions, info.modified)) {
            writeError = errno;
        }
    }
    // Set last, on failure too: a thread that sees it true also sees the fields written before it.
    done = true;
}

void InflatingMember::inflate(ZipArchive& archive) {
    writeOut(
        [&](const MemberSink& sink) {
            ReadStatus read = archive.read(info, sink);
            readError = archive.error();
            return read;
        },
        nullptr);
}

void InflatingMember::inflateCompressed(const std::atomic<bool>& cancelled) {
    writeOut([&](const MemberSink& sink) { return decompressMember(info, compressed.data(), sink, readError); }, &cancelled);
}
