// Throughput of the digest extended operation and of simple binds against a running
// directory server: CLIENTS threads, each on one persistent connection, for SECONDS.
//   digest_bench URL bind|digest|empty CLIENTS SECONDS REQUESTER_DN PASSWORD_FILE USER_DN OID
// bind: each client binds as USER_DN again and again (its password is the file's too);
// digest: each client, bound as REQUESTER_DN, sends RFC 2617's example for USER_DN;
// empty: the same with an empty request, refused at once (the operation's bare cost).
// Prints "<operations per second> <failures>".
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "digest_exop_client.h"
#include "digestauth-plugin/rfc2617_example.h"

namespace {

struct Settings {
    std::string url, mode, requesterDn, password, userDn, oid;
    int clients = 1;
    int seconds = 10;
};

void runClient(const Settings& settings, std::chrono::steady_clock::time_point deadline,
               std::atomic<long>& done, std::atomic<long>& failed) {
    bool binding = settings.mode == "bind";
    bool empty = settings.mode == "empty";
    int expected = empty ? LDAP_INVALID_CREDENTIALS : LDAP_SUCCESS;
    digesttest::ExopClient client(settings.url, binding ? settings.userDn : settings.requesterDn, settings.password);
    if (!client.ok()) {
        failed++;
        return;
    }
    std::string request = empty ? "" : digesttest::rfc2617Request(settings.userDn);
    long count = 0, failures = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        int code = binding ? client.bind(settings.userDn, settings.password) : client.send(settings.oid, request).code;
        (code == expected ? count : failures)++;
    }
    done += count;
    failed += failures;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 9) {
        std::fprintf(stderr, "usage: %s URL bind|digest|empty CLIENTS SECONDS REQUESTER_DN PASSWORD_FILE USER_DN OID\n",
                     argv[0]);
        return 2;
    }
    Settings settings{argv[1], argv[2], argv[5], "", argv[7], argv[8], std::stoi(argv[3]), std::stoi(argv[4])};
    std::ifstream passwordFile(argv[6]);
    std::getline(passwordFile, settings.password);

    std::atomic<long> done{0}, failed{0};
    auto start = std::chrono::steady_clock::now();
    auto deadline = start + std::chrono::seconds(settings.seconds);
    std::vector<std::thread> clients;
    for (int i = 0; i < settings.clients; ++i) {
        clients.emplace_back(runClient, std::cref(settings), deadline, std::ref(done), std::ref(failed));
    }
    for (std::thread& client : clients) {
        client.join();
    }
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.0f %ld\n", static_cast<double>(done) / elapsed, static_cast<long>(failed));
    return failed == 0 ? 0 : 1;
}
