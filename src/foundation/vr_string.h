// VRString: a text value whose characters live in a buffer shared by all copies.
#pragma once

/// One shared, immutable text; freed when the last VRString releases it.
struct VRStringBuffer {
    int refCount;
    char* chars;
    int size;  ///< bytes of chars including the NUL
};

/// String value of the installer classes. Copies share one buffer; an empty
/// string has no buffer and its data() is NULL.
class VRString {
public:
    VRString();
    VRString(const char* text);
    VRString(const char* text, int n);
    VRString(const VRString& other);
    /// Concatenation: the first alen bytes of a, then the first blen of b.
    VRString(const char* a, int alen, const char* b, int blen);
    virtual ~VRString();

    VRString& operator=(const char* text);
    VRString& operator=(const VRString& other);

    int operator==(const char* text) const;
    int operator==(const VRString& other) const;
    int operator!=(const char* text) const { return !(*this == text); }
    int operator!=(const VRString& other) const { return !(*this == other); }

    virtual const char* data() const;
    virtual int length() const;
    const char* chars() const { return data_; }

    void release();
    /// The shared buffer's count, for tests of the sharing rules; 0 when empty.
    int shareCount() const { return buffer_ ? buffer_->refCount : 0; }

private:
    void adopt(VRStringBuffer* buffer);

    VRStringBuffer* buffer_ = nullptr;
    char* data_ = nullptr;
    int length_ = 0;
};

VRString operator+(const VRString& a, const VRString& b);
VRString operator+(const VRString& a, const char* text);
VRString operator+(const char* text, const VRString& b);
