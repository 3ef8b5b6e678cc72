/*
 * Defines the two program-wide option switches, both off at program start.
 */
#include "installcore/component_program_flags.h"

int QenzUmbrix = 0;
int QenzReconfig = 0;
