// Walks a string token by token; tokens end at any character of the delimiter set (callers pass ",").
// Two adjacent delimiters give an empty token; the last token runs to the end of the string.
// Thread: one thread at a time.
#pragma once

#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

class StringTokenizer : public virtual android::RefBase {
  public:
    /// Copies both strings; a null string has no tokens, a null delimiter set makes every call false.
    static android::sp<StringTokenizer> create(const char* str, const char* delimiters);

    virtual ~StringTokenizer();
    /// Take the next token and read a number from its start (blanks skipped, trailing text ignored). The
    /// token is consumed even when it holds no number; then false with the output untouched. False once
    /// the end has been passed.
    virtual bool nextTokenI(int& value) = 0;
    virtual bool nextTokenL(long long& value) = 0;
    virtual bool nextTokenF(float& value) = 0;
    /// *s := strdup of the next token, freed by the caller with free(); false once the end has been passed.
    virtual bool nextTokenS(char** s) = 0;
};
