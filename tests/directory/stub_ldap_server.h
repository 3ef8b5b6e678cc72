// A tiny LDAP server on 127.0.0.1 for what a real server cannot be made to do.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

/// Accepts every simple bind and records it; answers delete requests with success
/// and searches either never or with no entries. Serves on a thread of its own.
class StubLdapServer {
public:
    enum class Searches { neverAnswered, answeredEmpty };
    struct Bind {
        std::string dn;
        std::string password;
    };

    explicit StubLdapServer(Searches searches);
    ~StubLdapServer();
    StubLdapServer(const StubLdapServer&) = delete;
    StubLdapServer& operator=(const StubLdapServer&) = delete;

    int port() const { return port_; }
    std::vector<Bind> binds() const;

private:
    void serve();
    /// Answers the complete requests in a client's buffer; false when the client said unbind.
    bool answer(int client, std::string& buffer);

    Searches searches_;
    int listener_ = -1;
    int wakePipe_[2] = {-1, -1};
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<Bind> binds_;
    std::thread thread_;
};
