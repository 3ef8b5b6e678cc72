/*
 * Implements a string value whose copies share a reference-counted buffer. Constructors and
 * assignments get a buffer from makeBuffer or another string and hand it to adopt, which counts
 * the new holder and caches the character pointer and length. Giving up a buffer goes through
 * release, which frees it once no holder is left. The empty string is represented by having no
 * buffer at all.
 */
#include "foundation/vr_string.h"

#include <cstdlib>
#include <cstring>

namespace {

int textLength(const char* text) {
    return text ? static_cast<int>(strlen(text)) : 0;
}

/// A buffer holding a then b; NULL when the total is empty.
VRStringBuffer* makeBuffer(const char* a, int alen, const char* b, int blen) {
    if (!a || alen < 0) {
        alen = 0;
    }
    if (!b || blen < 0) {
        blen = 0;
    }
    int total = alen + blen;
    if (total <= 0) {
        return nullptr;
    }
    VRStringBuffer* buffer = static_cast<VRStringBuffer*>(malloc(sizeof(VRStringBuffer)));
    // Starts at 0 because adopt adds the first holder; a buffer that is never adopted is never
    // freed.
    buffer->refCount = 0;
    buffer->size = total + 1;
    buffer->chars = static_cast<char*>(malloc(static_cast<size_t>(buffer->size)));
    if (alen) {
        memcpy(buffer->chars, a, static_cast<size_t>(alen));
    }
    if (blen) {
        memcpy(buffer->chars + alen, b, static_cast<size_t>(blen));
    }
    buffer->chars[total] = '\0';
    return buffer;
}

/// The first n bytes of text, stopping early at its NUL.
int boundedLength(const char* text, int n) {
    int length = 0;
    while (length < n && text[length]) {
        ++length;
    }
    return length;
}

}  // namespace

VRString::VRString() = default;

VRString::VRString(const char* text) {
    adopt(makeBuffer(text, textLength(text), nullptr, 0));
}

VRString::VRString(const char* text, int n) {
    // The scan covers at most n bytes, so the text needs no NUL within them. A null text, or an n
    // of 0 or less, leaves the string empty.
    if (text && n > 0) {
        adopt(makeBuffer(text, boundedLength(text, n), nullptr, 0));
    }
}

VRString::VRString(const VRString& other) {
    adopt(other.buffer_);
}

VRString::VRString(const char* a, int alen, const char* b, int blen) {
    adopt(makeBuffer(a, alen, b, blen));
}

VRString::~VRString() {
    release();
}

// Overwrites the members without giving up an earlier buffer, so it may run only on a new string
// or right after release.
void VRString::adopt(VRStringBuffer* buffer) {
    buffer_ = buffer;
    if (buffer_) {
        ++buffer_->refCount;
        data_ = buffer_->chars;
        length_ = buffer_->size - 1;
    } else {
        data_ = nullptr;
        length_ = 0;
    }
}

void VRString::release() {
    if (buffer_ && --buffer_->refCount <= 0) {
        free(buffer_->chars);
        free(buffer_);
    }
    // Clearing the members makes a second release, such as the destructor's after an explicit
    // call, do nothing.
    buffer_ = nullptr;
    data_ = nullptr;
    length_ = 0;
}

VRString& VRString::operator=(const char* text) {
    if (text == data_ && text) {
        return *this;
    }
    // Copy first: the text may lie inside this string's own characters.
    VRStringBuffer* replacement = makeBuffer(text, textLength(text), nullptr, 0);
    release();
    adopt(replacement);
    return *this;
}

VRString& VRString::operator=(const VRString& other) {
    if (this != &other && buffer_ != other.buffer_) {
        VRStringBuffer* shared = other.buffer_;
        if (shared) {
            ++shared->refCount;  // keep it alive across our release
        }
        release();
        adopt(shared);
        if (shared) {
            // Takes back the temporary hold: a buffer with one holder goes from 1 to 2, to 3 in
            // adopt, and ends at 2.
            --shared->refCount;
        }
    }
    return *this;
}

int VRString::operator==(const char* text) const {
    if (!data_) {
        // An empty string equals both NULL and "".
        return !text || !*text;
    }
    if (!text) {
        return 0;
    }
    return textLength(text) == length_ && memcmp(text, data_, static_cast<size_t>(length_)) == 0;
}

int VRString::operator==(const VRString& other) const {
    return *this == other.data();
}

const char* VRString::data() const {
    return data_;
}

int VRString::length() const {
    return length_;
}

VRString operator+(const VRString& a, const VRString& b) {
    return VRString(a.data(), a.length(), b.data(), b.length());
}

VRString operator+(const VRString& a, const char* text) {
    return VRString(a.data(), a.length(), text, text ? static_cast<int>(strlen(text)) : 0);
}

VRString operator+(const char* text, const VRString& b) {
    return VRString(text, text ? static_cast<int>(strlen(text)) : 0, b.data(), b.length());
}
