/*
 * Turns a member's compressed bytes, already in memory, into its data and hands that to a sink in
 * chunks of at most kOutputChunk bytes. Stored bytes pass through as they lie, while the other
 * path runs zlib into one reused buffer. Both send each chunk through deliver, whose running total
 * catches excess data before the sink sees it; a shortfall shows only once the input has ended.
 */
#include "installcore/unzip_compressed_data.h"

#include <algorithm>
#include <vector>
#include <zlib.h>

namespace {

constexpr size_t kOutputChunk = 256 * 1024;

/// Hands a chunk on, checking it against the recorded size.
ReadStatus deliver(const MemberInfo& info, const unsigned char* data, size_t size, uint64_t& delivered,
                   const MemberSink& sink, std::string& error) {
    // The total grows before the check, so a chunk that crosses the recorded size is refused
    // whole: with 8 of 10 bytes delivered, a chunk of 4 makes 12 and the sink gets none of it.
    delivered += size;
    if (delivered > info.size) {
        error = "more data than recorded";
        return ReadStatus::badData;
    }
    return size == 0 || sink(data, size) ? ReadStatus::ok : ReadStatus::refused;
}

ReadStatus copyStored(const MemberInfo& info, const unsigned char* compressed, const MemberSink& sink,
                      std::string& error) {
    uint64_t delivered = 0;
    size_t stored = static_cast<size_t>(info.compressedSize);
    for (size_t at = 0; at < stored; at += kOutputChunk) {
        size_t size = std::min(kOutputChunk, stored - at);
        if (ReadStatus status = deliver(info, compressed + at, size, delivered, sink, error);
            status != ReadStatus::ok) {
            return status;
        }
    }
    if (delivered != info.size) {
        error = "less data than recorded";
        return ReadStatus::badData;
    }
    return ReadStatus::ok;
}

/// Owner of a raw inflate stream.
struct Inflater {
    z_stream stream = {};
    // Negative window bits select raw deflate data, without zlib's header and checksum, which is
    // how zip members hold it.
    bool ready = inflateInit2(&stream, -MAX_WBITS) == Z_OK;
    ~Inflater() { inflateEnd(&stream); }
    Inflater() = default;
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
};

ReadStatus inflateDeflated(const MemberInfo& info, const unsigned char* compressed, const MemberSink& sink,
                           std::string& error) {
    Inflater inflater;
    if (!inflater.ready) {
        error = libzipText(ZIP_ER_MEMORY);
        return ReadStatus::noMemory;
    }
    z_stream& stream = inflater.stream;
    stream.next_in = const_cast<unsigned char*>(compressed);
    stream.avail_in = static_cast<uInt>(info.compressedSize);
    // One byte beyond the recorded size lets excess output show: a 10-byte member gets 11 bytes,
    // and filling the last one makes deliver fail. An empty member still gets a buffer of one
    // byte.
    std::vector<unsigned char> output(static_cast<size_t>(std::min<uint64_t>(kOutputChunk, info.size + 1)));
    uint64_t delivered = 0;
    for (;;) {
        stream.next_out = output.data();
        stream.avail_out = static_cast<uInt>(output.size());
        int result = inflate(&stream, Z_NO_FLUSH);
        size_t produced = output.size() - stream.avail_out;
        // Output is delivered before the result is judged, because the call that returns
        // Z_STREAM_END may also have produced the last bytes.
        if (ReadStatus status = deliver(info, output.data(), produced, delivered, sink, error);
            status != ReadStatus::ok) {
            return status;
        }
        if (result == Z_STREAM_END) {
            break;
        }
        if (result == Z_MEM_ERROR) {
            error = libzipText(ZIP_ER_MEMORY);
            return ReadStatus::noMemory;
        }
        if (result == Z_DATA_ERROR || result == Z_NEED_DICT) {
            error = libzipText(ZIP_ER_COMPRESSED_DATA);
            return ReadStatus::badData;
        }
        // Used-up input alone is no error, as zlib may still hold output that did not fit the
        // buffer; only a round that also produces nothing shows a cut-off stream.
        if (stream.avail_in == 0 && produced == 0) {
            error = "the data ends early";
            return ReadStatus::badData;
        }
    }
    if (delivered != info.size) {
        error = "less data than recorded";
        return ReadStatus::badData;
    }
    return ReadStatus::ok;
}

}  // namespace

ReadStatus decompressMember(const MemberInfo& info, const unsigned char* compressed, const MemberSink& sink,
                            std::string& error) {
    // Whatever is not stored is taken as deflated, so callers must sort out other methods first.
    return info.method == ZIP_CM_STORE ? copyStored(info, compressed, sink, error)
                                       : inflateDeflated(info, compressed, sink, error);
}
