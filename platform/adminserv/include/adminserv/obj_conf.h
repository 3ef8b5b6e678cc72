// The server's object configuration: named objects holding directives, each
// directive a parameter block whose "fn" is its function.
//
// The configuration is the file named by the environment variable
// ADMSERV_OBJ_CONF, read once per process:
//   # comment
//   Object <name>
//   <Directive> fn=<function> name=value name="value with blanks" ...
// A directive belongs to the last Object line above it. A quoted value ends
// at the next double quote; \" and \\ stand for " and \ inside it.
#pragma once

#include "webcore/pblock.h"

#ifdef __cplusplus
extern "C" {
#endif

/// The block of the first directive of that object, of that kind and with
/// that function, or NULL. When paramName is given, the directive must also
/// hold paramName with the value paramValue. which: 1 (the server's own
/// configuration; other values find nothing).
pblock* grab_pblock(int which, const char* object, const char* directive, const char* function,
                    const char* paramName, const char* paramValue);
/// The blocks of all such directives in file order, NULL-terminated, or NULL
/// when there is none.
pblock** list_pblocks(int which, const char* object, const char* directive, const char* function);

// Everything both return belongs to the configuration and lives until the
// process ends: callers free nothing.

#ifdef __cplusplus
}
#endif
