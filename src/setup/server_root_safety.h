// What setup refuses in a server root or a component's destination besides the directories
// others could change, and the maker of their missing directories.
#pragma once

#include "installcore/safe_directories.h"

/// 1 when the text holds a line break, a carriage return or another control character.
int hasControlCharacter(const char* text);

/// The maker the checks of the server root and of the destinations use (makeDirectoriesSafely);
/// tests replace it to play another user who changes the place after it was judged.
using PlaceMaker = MadeDirectories (*)(const char* path);
/// NULL restores makeDirectoriesSafely.
void setPlaceMaker(PlaceMaker maker);
MadeDirectories makePlace(const char* path);
