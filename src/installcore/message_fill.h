// Message texts with one value put in: texts of the message table are never printf formats.
#pragma once

#include <initializer_list>

#include "foundation/vr_string.h"

/// The text with its first "%s" replaced by the value ("(null)" for NULL); other
/// "%" sequences stay as they are.
VRString fillMessage(const char* text, const char* value);
/// The text with its first "%s" sequences replaced by the values in turn.
VRString fillMessage(const char* text, std::initializer_list<const char*> values);

/// The UTF-8 form of a local-charset text (unchanged when it is seven-bit).
VRString utf8Form(const char* text);
