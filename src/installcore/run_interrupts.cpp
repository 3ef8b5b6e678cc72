/*
 * Sets the process's reaction to interrupts and broken pipes, and formats the message for an
 * interrupt handler. The formatting uses stack buffers and no stdio or heap, because the handler
 * may have interrupted either one halfway.
 */
#include "installcore/run_interrupts.h"

#include "installcore/interrupt_signals.h"

#include <csignal>
#include <cstring>
#include <initializer_list>

#include <unistd.h>

void installRunInterruptHandler(void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // The mask is completed before the first handler is installed, so one interrupt signal cannot
    // break into the handling of another.
    for (int signalNumber : INTERRUPT_SIGNALS) {
        sigaddset(&action.sa_mask, signalNumber);
    }
    for (int signalNumber : INTERRUPT_SIGNALS) {
        sigaction(signalNumber, &action, nullptr);
    }
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

void writeInterruptLine(int signalNumber, const char* what) {
    char line[128] = "\nInterrupt [";
    size_t length = strlen(line);
    char digits[12];
    size_t count = 0;
    unsigned value = signalNumber < 0 ? 0u : static_cast<unsigned>(signalNumber);
    // Digits come out lowest first and are copied backwards: 15 is stored as '5', '1' and written
    // as "15". The do loop gives zero its one digit.
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) {
        line[length++] = digits[--count];
    }
    for (const char* part : {"]. ", what, " aborts.\n"}) {
        size_t size = strlen(part);
        if (length + size >= sizeof line) {
            break;
        }
        memcpy(line + length, part, size);
        length += size;
    }
    ssize_t written = write(STDOUT_FILENO, line, length);
    (void)written;
}
