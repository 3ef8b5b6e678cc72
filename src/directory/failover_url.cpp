/*
 * Converts between one combined URL, whose server part lists several servers separated by blanks,
 * and a primary URL with a separate failover list. Splitting and joining both locate the base DN
 * first, so that the list is cut from or put into the server part alone.
 */
#include "directory/failover_url.h"

namespace {

/// Where the server part starts (after "scheme://").
size_t serversStart(std::string_view url) {
    size_t scheme = url.find("://");
    return scheme == std::string_view::npos ? 0 : scheme + 3;
}

/// The "/" that ends the server part and starts the base DN; the end when none.
size_t baseStart(std::string_view url) {
    size_t slash = url.find('/', serversStart(url));
    return slash == std::string_view::npos ? url.size() : slash;
}

}  // namespace

FailoverUrl splitFailoverUrl(std::string_view combined) {
    size_t base = baseStart(combined);
    size_t blank = combined.find(' ', serversStart(combined));
    // A blank beyond the slash belongs to the base DN, as in a/o=My Org, and does not start a
    // failover list.
    if (blank == std::string_view::npos || blank > base) {
        return FailoverUrl{std::string(combined), std::string()};
    }
    FailoverUrl url;
    // For "a b/o=x" the blank is at 1 and the base at 3, which gives the primary "a/o=x" and the
    // list "b".
    url.primary = std::string(combined.substr(0, blank)).append(combined.substr(base));
    url.failoverList = std::string(combined.substr(blank + 1, base - blank - 1));
    return url;
}

std::string joinFailoverUrl(std::string_view url, std::string_view failoverList) {
    if (failoverList.empty()) {
        return std::string(url);
    }
    size_t base = baseStart(url);
    return std::string(url.substr(0, base)).append(" ").append(failoverList).append(url.substr(base));
}

std::vector<std::string> failoverItems(std::string_view failoverList) {
    std::vector<std::string> items;
    size_t start = 0;
    while (start < failoverList.size()) {
        size_t end = failoverList.find(' ', start);
        if (end == std::string_view::npos) {
            end = failoverList.size();
        }
        // Skips the empty piece between two adjacent blanks or at a leading one.
        if (end > start) {
            items.emplace_back(failoverList.substr(start, end - start));
        }
        // After the last item this lies one past the size, which ends the loop.
        start = end + 1;
    }
    return items;
}
