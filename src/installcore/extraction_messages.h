// The installer's messages for the extractor's exit codes.
#pragma once

/// The message for an extractor exit code; NULL for success (0, 1: warnings
/// only, and negative codes).
const char* unzipExitMessage(int exitCode);
