// Names of the installer's files in a package source directory and a server root.
#pragma once

/// The package description, also the installed-components record ("setup.inf").
extern const char* const KELVORA_INF;
/// The kept install cache ("install.inf").
extern const char* const INSTALL_INF;
/// The server root's directory of installation records ("setup").
extern const char* const SETUP_DIR;
/// The setup log in that directory ("setup.log").
extern const char* const INSTALL_LOG;
extern const char* const INF_SUFFIX;
extern const char* const LOG_SUFFIX;
