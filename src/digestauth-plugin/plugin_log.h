// The plug-in's error-log lines: plug-in level, subsystem "digestauth_ext".
#pragma once

#include <slapi-plugin.h>

// The installed header declares the texts without const.
#define DIGESTAUTH_LOG(format, ...) \
    slapi_log_error(SLAPI_LOG_PLUGIN, const_cast<char*>("digestauth_ext"), const_cast<char*>(format), ##__VA_ARGS__)
