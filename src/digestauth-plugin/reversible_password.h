// Reading a user's password in clear form from an attribute with a reversible storage scheme.
#pragma once

#include <cstddef>

#include <slapi-plugin.h>

#include "digestauth_export.h"

/// Room of the password buffer: a clear password of at most 255 bytes fits.
constexpr size_t kPasswordBufferSize = 256;

/// The internal search for one entry; its results are released with it.
class EntryLookup {
public:
    enum class Failures { logged, quiet };

    explicit EntryLookup(const char* dn, Failures failures = Failures::logged);
    ~EntryLookup();
    EntryLookup(const EntryLookup&) = delete;
    EntryLookup& operator=(const EntryLookup&) = delete;

    /// 0 when entry() is the entry, else 1 (no search), the search's code or 32.
    int code() const { return code_; }
    Slapi_Entry* entry() const { return entry_; }

private:
    Slapi_PBlock* block_ = nullptr;
    int code_ = 0;
    Slapi_Entry* entry_ = nullptr;
};

/// 0 with the clear password of the entry's first value of attribute in password
/// (kPasswordBufferSize bytes), else 48 or 49 after a log line. Wipes every other copy.
int readReversiblePassword(Slapi_Entry* entry, const char* attribute, char* password);

/// Both steps for a DN, with no requester to check: in-process callers only.
DIGESTAUTH_EXPORT int get_reversable_password(const char* dn, const char* attribute, char* password);
