// The tokenizer over private copies of the string and the delimiter set. Thread: one at a time.
#pragma once

#include <string>
#include <vector>

#include "platform/text/StringTokenizer.h"

class StringTokenizerImpl : public StringTokenizer {
  public:
    StringTokenizerImpl(const char* str, const char* delimiters);
    ~StringTokenizerImpl() override;

    bool nextTokenI(int& value) override;
    bool nextTokenL(long long& value) override;
    bool nextTokenF(float& value) override;
    bool nextTokenS(char** s) override;

  private:
    // The next token, cut out of the copy in place; null once the end has been passed.
    const char* nextToken();

    std::vector<char> mCopy;  // the string with its terminator
    char* mCursor;            // into mCopy; null once the end has been passed
    std::string mDelimiters;
    bool mHasDelimiters;
};
