// The port check shared by the silent check and the two port screens.
#pragma once

/// The administration-server port once one has been accepted; -3 while none is.
extern int adminPort;

/// nullptr when the text is a port number from 1 to 65535 that is free and is
/// not the accepted administration port; else the message, valid until the next call.
const char* checkPort(const char* text);
/// 0 for the accepted administration port or a port that cannot be bound, else 1.
int isPortAvailable(int port);
/// The text as a port number; only for texts checkPort accepted.
int portNumber(const char* text);
