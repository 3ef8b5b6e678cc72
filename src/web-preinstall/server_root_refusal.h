// Server roots this web server cannot be installed into.
#pragma once

/// The refusal for a server root that holds a server generation that cannot
/// be upgraded in place or a console that cannot live beside the web server;
/// nullptr when the root can take the web server.
const char* serverRootRefusal(const char* serverRoot);
