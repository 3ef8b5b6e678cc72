// setup's handling of the signals that end a run.
#pragma once

/// Prints that the installation aborts, removes the temporary install cache (and the
/// run's directory when nothing else is in it), hands the terminal back and ends the
/// process with 2; async-signal-safe. Also the handler the extraction hands signals to.
void signalHandler(int signalNumber);
/// Installs signalHandler for SIGINT, SIGTERM, SIGHUP and SIGQUIT and hands it, with the
/// screen's end, to the extraction; SIGPIPE is ignored (installRunInterruptHandler).
void installSignalHandlers();
