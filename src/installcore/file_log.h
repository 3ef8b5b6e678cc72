// How installed paths stand in a component's file log, and where that log lives.
#pragma once

#include <string>
#include <string_view>

/// The name under which a path is recorded. An ordinary path is recorded as
/// it is. A path that the log's reader would cut short or change (one holding
/// white space, "=", ":", "?" or a control byte, or starting with "%", "#" or
/// "[") is recorded as "%" followed by the path with those bytes and "%"
/// written as "%XX"; ordinary paths never start with "%".
std::string fileLogKey(std::string_view path);

/// The path a recorded name stands for: the name itself, or the decoded text
/// of a name that starts with "%".
std::string fileLogPath(std::string_view key);

/// A CRC-32 as the log records it ("%lu").
std::string fileLogCrc(unsigned long crc);
