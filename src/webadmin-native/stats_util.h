// Export of the web server's statistics to XML, and the DTD of that XML.
#pragma once

#include <cstddef>

/// The statistics operations behind the administration server's StatsUtil class.
class StatsUtil {
public:
    /// Maps the statistics file "<dir>/zktstats.<instance>" whole, read-only
    /// and shared, and stores its size; NULL (after a line on standard error)
    /// when it cannot be opened or mapped, is empty, or holds fewer records
    /// than its header counts.
    void* openZKTStats(const char* dir, const char* instance, size_t* size);
    /// Rewrites the existing file at path (not through a final link) with
    /// the DTD; 1 or 0.
    int writeStatsDtd(const char* path);
    /// Rewrites the existing file at xmlPath (not through a final link) with
    /// the instance's statistics as XML naming the dtd; 1 or 0.
    int writeStatsXml(const char* xmlPath, const char* instance, const char* dtd, const char* statsDir);
};
