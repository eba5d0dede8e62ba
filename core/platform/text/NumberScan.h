// Reads one number from the start of a piece of text, as option strings and tokenizers need it: leading
// blanks are skipped, an optional sign is taken, and whatever follows the number is ignored ("12abc" reads
// 12). Nothing is read when the text holds no number, when the number does not fit the type (no clamping,
// so "99999999999" is no int) or when a float overflows to infinity ("1e999"). Floats are read in the C
// notation whatever the process's locale ("0.5", never "0,5"). No state; any thread.
#pragma once

namespace vex {

/// True with value set when text (NUL-terminated, may be null) begins with an int; value untouched otherwise.
bool scanInt(const char* text, int& value);
/// The same for a 64-bit integer.
bool scanLongLong(const char* text, long long& value);
/// The same for a float: decimal or exponent notation, "inf" and "nan" as the C library spells them.
bool scanFloat(const char* text, float& value);

}  // namespace vex
