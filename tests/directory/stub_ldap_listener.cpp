// The stub LDAP server as a program of its own, for tests in which another user must be the
// one listening: prints its port, serves until its standard input ends, then prints the
// password of every bind it was sent, one a line.
#include <cstdio>
#include <unistd.h>

#include "stub_ldap_server.h"

int main() {
    StubLdapServer server(StubLdapServer::Searches::answeredEmpty);
    printf("%d\n", server.port());
    fflush(stdout);
    char byte;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    for (const StubLdapServer::Bind& bind : server.binds()) {
        printf("%s\n", bind.password.c_str());
    }
    return 0;
}
