/*
 * Prepares what executing a program needs: an argument vector cut out of one text in place, and
 * the list of files to try for a program name. Nothing is started here. The vector points into the
 * strings it is given, so they must outlive it.
 */
#include "loadbal-plugin/event_arguments.h"

#include <cstring>

void buildArgumentVector(const char* path, const char* command, char* arguments,
                         char* slots[EVENT_ARGUMENT_SLOTS]) {
    int next = 0;
    slots[next++] = const_cast<char*>(path);
    if (command && *command) {
        slots[next++] = const_cast<char*>(command);
    }
    if (arguments) {
        // The slot is taken before the text is looked at, so an empty text still yields one empty
        // argument.
        slots[next++] = arguments;
        for (char* c = arguments; *c && next < EVENT_ARGUMENT_SLOTS - 1; ++c) {
            if (*c == ' ') {
                *c = '\0';
                slots[next++] = c + 1;
            }
        }
    }
    while (next < EVENT_ARGUMENT_SLOTS) {
        slots[next++] = nullptr;
    }
}

std::vector<std::string> programCandidates(const char* path, const char* searchPath) {
    std::vector<std::string> candidates;
    if (!path || !*path) {
        return candidates;
    }
    if (strchr(path, '/')) {
        candidates.emplace_back(path);
        return candidates;
    }
    std::string directories = searchPath ? searchPath : "/bin:/usr/bin";
    size_t start = 0;
    for (;;) {
        size_t colon = directories.find(':', start);
        // For "perl" and the search path "/bin::/opt" the candidates are "/bin/perl", "perl" and
        // "/opt/perl". After the last colon, substr gets npos and takes the rest.
        std::string directory = directories.substr(start, colon == std::string::npos ? colon : colon - start);
        candidates.push_back(directory.empty() ? std::string(path) : directory + "/" + path);
        if (colon == std::string::npos) {
            return candidates;
        }
        start = colon + 1;
    }
}
