// A TCP listener on 127.0.0.1 that accepts connections and never answers them.
#pragma once

#include <thread>
#include <vector>

namespace testsupport {

/// Stands for a server that hangs: connections are accepted and held open, and nothing
/// is ever sent on them. Serves on a thread of its own until the object goes.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int port() const { return port_; }

private:
    void serve();

    int listener_ = -1;
    int wakePipe_[2] = {-1, -1};
    int port_ = 0;
    std::vector<int> accepted_;
    std::thread thread_;
};

}  // namespace testsupport
