/*
 * Speaks just enough BER and LDAP over loopback TCP to answer binds, deletes and searches with
 * fixed results. One background thread polls a wake pipe, the listener and the clients, and
 * appends what it reads to a buffer per client. The answer method consumes whole messages from
 * that buffer and leaves a partial one for the next read. The list of binds is shared with the
 * calling thread and guarded by the mutex; the destructor wakes the thread through the pipe and
 * joins it.
 */
#include "stub_ldap_server.h"

#include "support/loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

// A BER tag byte adds up class, form and number: 0x63 is application class 0x40, constructed form
// 0x20 and number 3. Unbind and delete requests hold no nested elements, so their tags lack the
// 0x20.
constexpr unsigned char kSequence = 0x30;
constexpr unsigned char kInteger = 0x02;
constexpr unsigned char kBindRequest = 0x60;
constexpr unsigned char kBindResponse = 0x61;
constexpr unsigned char kUnbindRequest = 0x42;
constexpr unsigned char kSearchRequest = 0x63;
constexpr unsigned char kSearchDone = 0x65;
constexpr unsigned char kDeleteRequest = 0x4a;
constexpr unsigned char kDeleteResponse = 0x6b;

struct Tlv {
    unsigned char tag;
    // Views the bytes given to readTlv, so it is valid only until that buffer changes.
    std::string_view value;
    size_t size;  ///< of the whole element
};

/// One BER element at the start of data; nothing while it is incomplete.
std::optional<Tlv> readTlv(std::string_view data) {
    if (data.size() < 2) {
        return std::nullopt;
    }
    size_t length = static_cast<unsigned char>(data[1]);
    size_t header = 2;
    // With the high bit set, the low seven bits count the length octets that follow: 82 01 2c
    // means two octets, a length of 300 and a header of 4 bytes.
    if (length & 0x80) {
        size_t octets = length & 0x7f;
        if (data.size() < 2 + octets) {
            return std::nullopt;
        }
        length = 0;
        for (size_t i = 0; i < octets; ++i) {
            length = length << 8 | static_cast<unsigned char>(data[2 + i]);
        }
        header += octets;
    }
    if (data.size() < header + length) {
        return std::nullopt;
    }
    return Tlv{static_cast<unsigned char>(data[0]), data.substr(header, length), header + length};
}

std::string encode(unsigned char tag, std::string_view value) {
    std::string out(1, static_cast<char>(tag));
    if (value.size() < 0x80) {
        out += static_cast<char>(value.size());
    } else {
        // Two length octets follow, so a value may have at most 65535 bytes.
        out += static_cast<char>(0x82);
        out += static_cast<char>(value.size() >> 8);
        out += static_cast<char>(value.size() & 0xff);
    }
    return out.append(value);
}

/// An LDAPMessage with a successful LDAPResult of the given response type.
std::string successResponse(std::string_view messageId, unsigned char responseTag) {
    // Result code 0, then an empty matched DN and an empty diagnostic text. The zero byte is built
    // by count because a string literal holding it would convert to an empty view.
    std::string result = encode(0x0a, std::string(1, '\0')) + encode(0x04, "") + encode(0x04, "");
    return encode(kSequence, encode(kInteger, messageId) + encode(responseTag, result));
}

void sendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // The call may take only part of the data, hence the loop. MSG_NOSIGNAL makes a closed
        // connection an error return instead of a SIGPIPE, which would by default end the process.
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<size_t>(n);
    }
}

}  // namespace

StubLdapServer::StubLdapServer(Searches searches) : searches_(searches) {
    listener_ = testsupport::listenOnLoopback("stub LDAP server", &port_);
    if (::pipe(wakePipe_) != 0) {
        std::perror("stub LDAP server");
        std::abort();
    }
    thread_ = std::thread([this] { serve(); });
}

StubLdapServer::~StubLdapServer() {
    // The thread waits in poll without a timeout, so it needs this byte to wake. The join comes
    // before the closes because serve uses these descriptors until it returns.
    ssize_t written = ::write(wakePipe_[1], "x", 1);
    (void)written;
    thread_.join();
    ::close(listener_);
    ::close(wakePipe_[0]);
    ::close(wakePipe_[1]);
}

std::vector<StubLdapServer::Bind> StubLdapServer::binds() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return binds_;
}

void StubLdapServer::serve() {
    struct Client {
        int fd;
        std::string buffer;
    };
    std::vector<Client> clients;
    for (;;) {
        std::vector<pollfd> watched{{wakePipe_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const Client& client : clients) {
            watched.push_back({client.fd, POLLIN, 0});
        }
        if (::poll(watched.data(), watched.size(), -1) < 0 || watched[0].revents) {
            break;
        }
        // Client i sits at watched[i + 2], behind the pipe and the listener. Going backwards keeps
        // that pairing when a client is erased, and accepting waits until after the loop because a
        // new client has no watched entry yet.
        for (size_t i = clients.size(); i-- > 0;) {
            if (!watched[i + 2].revents) {
                continue;
            }
            char chunk[4096];
            ssize_t n = ::read(clients[i].fd, chunk, sizeof chunk);
            if (n > 0) {
                clients[i].buffer.append(chunk, static_cast<size_t>(n));
            }
            if (n <= 0 || !answer(clients[i].fd, clients[i].buffer)) {
                ::close(clients[i].fd);
                clients.erase(clients.begin() + static_cast<long>(i));
            }
        }
        if (watched[1].revents & POLLIN) {
            int fd = ::accept(listener_, nullptr, nullptr);
            if (fd >= 0) {
                clients.push_back({fd, std::string()});
            }
        }
    }
    for (const Client& client : clients) {
        ::close(client.fd);
    }
}

bool StubLdapServer::answer(int client, std::string& buffer) {
    while (std::optional<Tlv> message = readTlv(buffer)) {
        std::optional<Tlv> id = readTlv(message->value);
        std::optional<Tlv> operation = id ? readTlv(message->value.substr(id->size)) : std::nullopt;
        if (message->tag != kSequence || !id || id->tag != kInteger || !operation) {
            return false;
        }
        switch (operation->tag) {
        case kBindRequest: {
            std::optional<Tlv> version = readTlv(operation->value);
            std::optional<Tlv> name = version ? readTlv(operation->value.substr(version->size)) : std::nullopt;
            std::optional<Tlv> password =
                name ? readTlv(operation->value.substr(version->size + name->size)) : std::nullopt;
            {
                // Recorded before the reply goes out, so once a client has seen its bind succeed,
                // binds() includes it.
                std::lock_guard<std::mutex> lock(mutex_);
                binds_.push_back(Bind{std::string(name ? name->value : ""),
                                      std::string(password ? password->value : "")});
            }
            sendAll(client, successResponse(id->value, kBindResponse));
            break;
        }
        case kSearchRequest:
            // In the other mode the request is consumed without a reply and the connection stays
            // open, which leaves the client waiting.
            if (searches_ == Searches::answeredEmpty) {
                sendAll(client, successResponse(id->value, kSearchDone));
            }
            break;
        case kDeleteRequest:
            sendAll(client, successResponse(id->value, kDeleteResponse));
            break;
        case kUnbindRequest:
            return false;
        default:
            break;
        }
        // This comes last because message, id and operation all view the buffer; erasing earlier
        // would leave them dangling.
        buffer.erase(0, message->size);
    }
    return true;
}
