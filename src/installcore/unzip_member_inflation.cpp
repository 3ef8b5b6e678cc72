#include "installcore/unzip_member_inflation.h"

#include "installcore/unzip_report.h"

#include <cerrno>

void InflatingMember::inflate(ZipArchive& archive, const std::atomic<bool>& cancelled) {
    if (!entry.createFile(directory.get())) {
        writeError = errno;
        return;
    }
    status = archive.read(info, [&](const unsigned char* data, size_t size) {
        if (cancelled) {
            return false;
        }
        if (entry.write(data, size)) {
            return true;
        }
        writeError = errno;
        return false;
    });
    if (status != ReadStatus::ok) {
        readError = archive.error();
    } else if (crcMatches() && !entry.finishFile(permissions, info.modified)) {
        writeError = errno;
    }
}

WorkerArchives::WorkerArchives(ZipArchive& callers, unsigned workers)
    : callers_(callers), own_(workers), shared_(workers == 1) {}

ZipArchive* WorkerArchives::forWorker(unsigned worker, std::string& error) {
    if (shared_) {
        return &callers_;
    }
    std::unique_ptr<ZipArchive>& archive = own_[worker];
    if (!archive) {
        auto opened = std::make_unique<ZipArchive>();
        if (opened->open(callers_.path()) != kUnzipOk) {
            error = opened->error();
            return nullptr;
        }
        archive = std::move(opened);
    }
    return archive.get();
}
