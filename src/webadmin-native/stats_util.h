// Export of the web server's statistics to XML, and the DTD of that XML.
#pragma once

#include <cstddef>

/// The statistics operations behind the administration server's StatsUtil class.
class StatsUtil {
public:
    /// A private, read-only copy of the statistics at the start of the file
    /// "<dir>/zktstats.<instance>" (its header and the records it counts),
    /// which later changes of the file leave alone, and the copy's size;
    /// release it with munmap. NULL (after a line on standard error) when its
    /// path has 1024 characters or more, when it is not a regular file,
    /// cannot be read, is empty, holds fewer records than its header counts,
    /// or its header counts more than the writer takes.
    void* openZKTStats(const char* dir, const char* instance, size_t* size);
    /// Rewrites the existing regular file at path (not through a final link)
    /// with the DTD; 1, or 0 when it cannot be opened or written.
    int writeStatsDtd(const char* path);
    /// Rewrites the existing regular file at xmlPath (not through a final
    /// link) with the instance's statistics as XML naming the dtd; 1 or 0.
    int writeStatsXml(const char* xmlPath, const char* instance, const char* dtd, const char* statsDir);
};
