// setup's interrupt handling.
#pragma once

/// Prints that the installation aborts, removes the temporary install cache, ends the
/// screen and ends the process with 2. Also the handler the extraction hands signals to.
void signalHandler(int signalNumber);
/// Installs signalHandler for SIGINT and hands it, with the screen's end, to the extraction.
void installSignalHandlers();
