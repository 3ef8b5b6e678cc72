// The signals that end a run of setup or uninstall, and the line their handlers print.
#pragma once

/// Makes the handler take every signal of INTERRUPT_SIGNALS (interrupt_signals.h), each
/// blocked while it runs. SIGPIPE is ignored: an output whose reader has gone fails its
/// writes, and the run goes on to its end.
void installRunInterruptHandler(void (*handler)(int));

/// Writes "\nInterrupt [<number>]. <what> aborts.\n" to standard output with write(2)
/// alone, so that a signal handler may call it.
void writeInterruptLine(int signalNumber, const char* what);
