// The curses-ended flag, shared by the screen operations of this directory.
#pragma once

/// Sets the flag that cursesEnded() reads: 1 ended, 0 in use.
void setCursesEnded(int ended);
