// Thread services of the server.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/// Suspends the calling thread for ms milliseconds (through the sleep hook when one is set).
void INTsysthread_sleep(int ms);

/// Takes the place of the real sleep; tests step or speed up sleeping threads with it.
typedef void (*sleep_hook)(int ms, void* data);
/// NULL restores the real sleep.
void webcore_set_sleep_hook(sleep_hook hook, void* data);

#ifdef __cplusplus
}
#endif
