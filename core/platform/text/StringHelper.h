// Reads typed values out of option strings "key=value<sep>key=value" (callers pass ',' as the separator).
// Only the first occurrence of "key=" is looked at, and it must begin the string or follow the separator;
// the value runs to the next separator. A number is read from the start of the value: leading blanks are
// skipped, trailing characters ignored ("12abc" reads 12). An empty or non-numeric value, a number out of
// the type's range, a null string or a null key give the default. Floats use '.' whatever the locale.
// No state; any thread.
#pragma once

class StringHelper {
  public:
    /// Null for null, else a strdup copy that the caller frees with free().
    static char* safestrdup(const char* s);

    static int parseStringI(const char* str, const char* key, int defaultValue, char sep);
    static long long parseStringL(const char* str, const char* key, long long defaultValue, char sep);
    static float parseStringF(const char* str, const char* key, float defaultValue, char sep);
};

class StringHelperImpl {
  public:
    enum Kind {
        KIND_INT = 0,        // out points to an int
        KIND_FLOAT = 1,      // out points to a float
        KIND_LONG_LONG = 2,  // out points to a long long
        KIND_STRING = 3,     // *outString := strdup of the value, freed by the caller
    };

    /// Finds the value of key in str (rules above) and stores it by kind. False, with the outputs untouched,
    /// when the key is not found, the value does not convert, an output is null or kind is unknown.
    static bool parseString(const char* str, const char* key, int kind, char sep, void* out, char** outString);
};
