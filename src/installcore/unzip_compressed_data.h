// A stored or deflated member's data, decompressed from bytes already read out of the archive.
#pragma once

#include "installcore/unzip_archive.h"

#include <string>

/// Streams the member's uncompressed data from its compressed bytes, with
/// the statuses and texts (in error) that ZipArchive::read gives for the same
/// data. The CRC-32 is the caller's to check.
/// `compressed` holds info.compressedSize bytes.
ReadStatus decompressMember(const MemberInfo& info, const unsigned char* compressed, const MemberSink& sink,
                            std::string& error);
