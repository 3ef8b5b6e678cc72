/*
 * Defines the shared name constants; SETUP_DIR is joined between server root and log name.
 */
#include "installcore/file_names.h"

const char* const KELVORA_INF = "setup.inf";
const char* const INSTALL_INF = "install.inf";
const char* const SETUP_DIR = "setup";
const char* const INSTALL_LOG = "setup.log";
const char* const INF_SUFFIX = ".inf";
const char* const LOG_SUFFIX = ".log";
