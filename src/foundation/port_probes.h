// Whether a TCP port is free on this host.
#pragma once

/// 1 when a new TCP socket can be bound to the port on all local addresses
/// (and closed again at once); 0 otherwise, also for ports outside 1 to 65535.
int isPortFree(int port);
/// Seeds rand() with the time and draws ports from 1024 to 65534 until one is free.
int randomFreePort();
