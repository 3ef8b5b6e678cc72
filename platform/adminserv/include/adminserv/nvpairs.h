// A list of name/value pairs that keeps its own copies of the texts.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

class NVPairs {
public:
    /// An empty list; size, the pairs the caller expects, is only a hint.
    explicit NVPairs(int size);
    NVPairs(const NVPairs&) = delete;
    NVPairs& operator=(const NVPairs&) = delete;

    /// The value of the first pair with that name (compared exactly), or NULL.
    /// The first virtual slot.
    virtual const char* findValue(const char* name) const;
    /// Declared after findValue so that findValue keeps the first slot.
    virtual ~NVPairs();
    /// Appends copies of both texts (NULL reads as ""); false when memory ran out.
    bool addPair(const char* name, const char* value);
    /// The name of pair index (from 0), or NULL past the end.
    const char* findName(int index) const;

private:
    std::deque<std::string> names_;  ///< a deque never moves what it holds
    std::deque<std::string> values_;
    /// The first pair of each name.
    std::map<std::string_view, size_t, std::less<>> firstOfName_;
};
