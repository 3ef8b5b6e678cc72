// Owners of open file descriptors, streams and directory streams.
#pragma once

#include <cstdio>
#include <dirent.h>
#include <unistd.h>

/// Owns one open file descriptor (-1: none) and closes it when it goes away.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    explicit operator bool() const { return valid(); }
    /// Hands the descriptor over; this object then owns none.
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    /// Closes the descriptor held now and takes fd; false when that close
    /// failed (a failed close can report a failed write).
    bool reset(int fd = -1) {
        int old = fd_;
        fd_ = fd;
        return old < 0 || close(old) == 0;
    }

private:
    int fd_;
};

/// Owns one stdio stream (NULL: none).
class UniqueFile {
public:
    explicit UniqueFile(FILE* stream = nullptr) : stream_(stream) {}
    ~UniqueFile() {
        if (stream_) {
            fclose(stream_);
        }
    }
    UniqueFile(const UniqueFile&) = delete;
    UniqueFile& operator=(const UniqueFile&) = delete;

    FILE* get() const { return stream_; }

private:
    FILE* stream_;
};

/// Owns one directory stream (NULL: none).
class UniqueDir {
public:
    explicit UniqueDir(DIR* stream = nullptr) : stream_(stream) {}
    ~UniqueDir() { reset(); }
    UniqueDir(const UniqueDir&) = delete;
    UniqueDir& operator=(const UniqueDir&) = delete;

    DIR* get() const { return stream_; }
    void reset(DIR* stream = nullptr) {
        if (stream_) {
            closedir(stream_);
        }
        stream_ = stream;
    }

private:
    DIR* stream_;
};
