#include <cstdlib>
#include <cstring>

#include "platform/text/NumberScan.h"
#include "platform/text/StringTokenizerImpl.h"

using android::sp;

sp<StringTokenizer> StringTokenizer::create(const char* str, const char* delimiters) {
    return new StringTokenizerImpl(str, delimiters);
}

StringTokenizer::~StringTokenizer() {}

StringTokenizerImpl::StringTokenizerImpl(const char* str, const char* delimiters)
    : mCursor(nullptr), mDelimiters(delimiters ? delimiters : ""), mHasDelimiters(delimiters != nullptr) {
    if (str) {
        mCopy.assign(str, str + strlen(str) + 1);
        mCursor = mCopy.data();
    }
}

StringTokenizerImpl::~StringTokenizerImpl() {}

const char* StringTokenizerImpl::nextToken() {
    if (!mCursor || !mHasDelimiters) return nullptr;
    return strsep(&mCursor, mDelimiters.c_str());
}

bool StringTokenizerImpl::nextTokenI(int& value) {
    const char* token = nextToken();
    return token && vex::scanInt(token, value);
}

bool StringTokenizerImpl::nextTokenL(long long& value) {
    const char* token = nextToken();
    return token && vex::scanLongLong(token, value);
}

bool StringTokenizerImpl::nextTokenF(float& value) {
    const char* token = nextToken();
    return token && vex::scanFloat(token, value);
}

bool StringTokenizerImpl::nextTokenS(char** s) {
    if (!s) return false;
    const char* token = nextToken();
    if (!token) return false;
    char* copy = strdup(token);
    if (!copy) return false;
    *s = copy;
    return true;
}
