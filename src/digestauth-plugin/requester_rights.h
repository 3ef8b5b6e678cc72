// Who may ask for a digest check: a bound requester with compare rights on the password attribute.
#pragma once

#include <slapi-plugin.h>

#include "dn_ancestors.h"

/// 0 for a bound requester of the operation in block, else 50 after a log line.
int checkRequesterBound(Slapi_PBlock* block);

/// 0 when the requester may compare attribute of entry, else 50 after a log line.
int checkRequesterRights(Slapi_PBlock* block, Slapi_Entry* entry, const char* attribute);

/// For a DN that names no entry (or no valid DN): 0 when the requester may compare
/// attribute of its nearest existing ancestor, or is the root DN; else 50 after a log
/// line. So a requester without the rights cannot tell missing entries from hidden ones.
int checkRequesterRightsAbove(Slapi_PBlock* block, const char* dn, const DnAncestors& ancestors,
                              const char* attribute);

/// For a DN of more than kMaxDnLevels levels, which is never looked up, so no entry
/// gives rights: 34 (invalid DN syntax) for the root DN, else 50; after a log line.
int refuseDnPastBound(Slapi_PBlock* block);
