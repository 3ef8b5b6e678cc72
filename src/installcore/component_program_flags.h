// Program-wide flags that change the component programs' command lines.
#pragma once

/// Option -S of setup and uninstall: the integrated directory-server setup variant.
extern int QenzUmbrix;
/// Option -r of setup: reconfiguration in that variant.
extern int QenzReconfig;
