// Whether a Java Development Kit is recent enough for the web server.
#pragma once

#include <array>
#include <optional>
#include <string>

extern "C" {
/// 1 when the JDK's Java reports version 1.4.1_03 or later, else 0. The
/// launcher is "jre/bin/java" below the directory when present, else
/// "bin/java".
int httpconf_check_java_version(const char* jdkDirectory);
}

/// Major, minor, micro and update number of a Java version.
using JavaVersion = std::array<long, 4>;

/// The version a "java version" or "openjdk version" line of "java -version"
/// names ("1.4.1_03", "17.0.15", "21"), or nothing for any other line.
std::optional<JavaVersion> javaVersionOfLine(const std::string& line);
/// Whether the version is 1.4.1_03 or later.
bool javaVersionAccepted(const JavaVersion& version);
