/*
 * Checks the queries for domain name, full host name, host address and operating system against
 * known answers. The name and address tests describe a machine in a FakeHost; onFakeHost writes
 * its resolver files to a temporary directory, binds them over those in /etc inside a child
 * process and hands back what the query printed there. Since a result leaves the child only as
 * text, the queries join several answers with a bar. The operating system test needs no child and
 * compares with uname directly.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/utsname.h>

#include <gtest/gtest.h>

#include "foundation/host_queries.h"
#include "foundation/library_memory.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/isolation.h"
#include "support/temp_dir.h"
#include "returned_text.h"

namespace {

using foundationtest::taken;
using foundationtest::text;

using testsupport::TempDir;

/// A host whose names and resolver files are the given ones, in a child.
struct FakeHost {
    std::string hostName;
    std::string systemDomain;
    std::string resolverConf;
    std::string hosts = "127.0.0.1 localhost\n";
};

/// Runs the query in a child that sees the fake host; its output, or "SETUP FAILED".
std::string onFakeHost(const FakeHost& host, const std::function<std::string()>& query) {
    // Declared outside the child's function, so the files behind the bind mounts exist for as long
    // as the query runs.
    TempDir dir;
    testsupport::writeFile(dir.file("resolv.conf"), host.resolverConf);
    testsupport::writeFile(dir.file("hosts"), host.hosts);
    auto result = testsupport::runInChild([&] {
        // The order matters: the mount namespace has to be private before the two binds, or they
        // would cover the real files in /etc. The chain stops at the first step that fails.
        if (!testsupport::setHostAndDomainName(host.hostName, host.systemDomain) ||
            !testsupport::enterPrivateMountNamespace() ||
            !testsupport::bindMount(dir.file("resolv.conf"), "/etc/resolv.conf") ||
            !testsupport::bindMount(dir.file("hosts"), "/etc/hosts")) {
            return 1;
        }
        fputs(query().c_str(), stdout);
        return 0;
    });
    // An empty answer is a valid result in some cases, so a failed child gets a text of its own
    // that no expectation equals.
    return result.exitCode == 0 ? result.out : "SETUP FAILED";
}

// A macro because GTEST_SKIP returns from the function it stands in, and that has to be the test
// body itself.
#define REQUIRE_NAMESPACES()                                                       \
    if (!testsupport::namespacesAvailable()) {                                     \
        GTEST_SKIP() << "private host-name and mount namespaces are refused here"; \
    }

}  // namespace

// The first line that starts with the keyword in column one wins, whatever its case; a leading dot
// and any further words are dropped. "domainfoo bar" and the indented line do not count, so that
// case falls back to the system's ".uts.test" and gives "uts.test". A system domain of "(none)"
// means there is none.
TEST(HostQueries, DomainNameFromTheResolverOrTheSystem) {
    REQUIRE_NAMESPACES();
    struct Case {
        const char* resolverConf;
        const char* systemDomain;
        const char* expected;
    } cases[] = {
        {"search a.test\ndomain .example.org\ndomain second.org\n", "uts.test", "example.org"},
        {"DOMAIN   Example.COM  trailing\n", "uts.test", "Example.COM"},
        {"domain example.net", "uts.test", "example.net"},
        {"nameserver 127.0.0.1\n", "uts.test", "uts.test"},
        {"domainfoo bar\n domain indented.test\n", ".uts.test", "uts.test"},
        {"nameserver 127.0.0.1\n", "(none)", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        FakeHost host{"kvhost", c.systemDomain, c.resolverConf};
        // The C++ function and its c_api twin have to agree, so the expected text stands on both
        // sides of the bar, as in "example.org|example.org".
        EXPECT_EQ(onFakeHost(host, [] { return text(domainName()) + "|" + taken(c_api::domainName()); }),
                  std::string(c.expected) + "|" + c.expected)
            << c.resolverConf << " / " << c.systemDomain;
    }
}

// A dot in the host name decides: "kv.host.test" counts as full already and stays as it is,
// although the resolver file names a domain.
TEST(HostQueries, FullHostNameAddsTheDomainToAPlainHostName) {
    REQUIRE_NAMESPACES();
    struct Case {
        const char* hostName;
        const char* resolverConf;
        const char* systemDomain;
        const char* expected;
    } cases[] = {
        {"kvhost", "domain example.org\n", "uts.test", "kvhost.example.org"},
        {"kvhost", "", "uts.test", "kvhost.uts.test"},
        {"kv.host.test", "domain example.org\n", "uts.test", "kv.host.test"},
        {"kvhost", "", "(none)", "kvhost"},
    };
    for (const Case& c : cases) {
        FakeHost host{c.hostName, c.systemDomain, c.resolverConf};
        EXPECT_EQ(onFakeHost(host, [] { return text(fullHostName()) + "|" + taken(c_api::fullHostName()); }),
                  std::string(c.expected) + "|" + c.expected)
            << c.hostName << " / " << c.systemDomain;
    }
}

TEST(HostQueries, HostAddressThroughTheSystemLookup) {
    REQUIRE_NAMESPACES();
    FakeHost host{"kvhost", "uts.test", "nameserver 127.0.0.1\ndomain example.org\n",
                  "127.0.0.1 localhost\n192.0.2.7 kvhost.example.org kvhost\n"};
    // A null name asks for this host's own address, found through the fake hosts file. A numeric
    // address comes back unchanged though no file lists it, and a name that can't be resolved
    // gives an empty text, hence the bars at the end.
    EXPECT_EQ(onFakeHost(host,
                         [] {
                             return text(hostAddress(nullptr)) + "|" + text(hostAddress("localhost")) + "|" +
                                    text(hostAddress("192.0.2.99")) + "|" + text(hostAddress("")) + "|" +
                                    text(hostAddress("no-such-host.invalid"));
                         }),
              "192.0.2.7|127.0.0.1|192.0.2.99||");
}

TEST(HostQueries, OperatingSystemFromUname) {
    struct utsname system;
    ASSERT_EQ(uname(&system), 0);
    EXPECT_EQ(text(osName()), system.sysname);
    InstallInfo info = osInfo();
    EXPECT_STREQ(info.getValue("osVersion"),
                 (std::string(system.sysname) + " " + system.release + " " + system.version).c_str());
    EXPECT_STREQ(info.getValue("hardwarePlatform"), system.machine);
}
