// A callback with its data that any thread may replace or read.
#pragma once

#include <mutex>
#include <utility>

template <typename Function>
class GuardedCallback {
public:
    void set(Function function, void* data) {
        std::lock_guard<std::mutex> lock(mutex_);
        function_ = function;
        data_ = data;
    }
    /// The callback (NULL: none) and its data as they are now.
    std::pair<Function, void*> get() {
        std::lock_guard<std::mutex> lock(mutex_);
        return {function_, data_};
    }

private:
    std::mutex mutex_;
    Function function_ = nullptr;
    void* data_ = nullptr;
};
