// The ancestors of a request's DN, up to the number of levels the plug-in looks at.
#pragma once

/// The most levels (RDNs) of a DN that a request may name. The server's own search
/// for a missing entry walks up its DN, so past a bound one request's work would
/// grow with the DN rather than stay small.
constexpr int kMaxDnLevels = 32;

class DnAncestors {
public:
    /// Splits dn as the server does (slapi_dn_find_parent); reads no further than the bound.
    explicit DnAncestors(const char* dn);

    /// The DN has at most kMaxDnLevels levels; else no ancestor is listed.
    bool withinBound() const { return withinBound_; }
    int count() const { return count_; }
    /// The i-th ancestor, 0 the parent, count() - 1 the topmost.
    const char* at(int i) const { return ancestors_[i]; }

private:
    bool withinBound_ = true;
    int count_ = 0;
    const char* ancestors_[kMaxDnLevels - 1] = {};
};
