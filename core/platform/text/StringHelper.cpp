#include "platform/text/StringHelper.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/text/NumberScan.h"

char* StringHelper::safestrdup(const char* s) {
    return s ? strdup(s) : nullptr;
}

int StringHelper::parseStringI(const char* str, const char* key, int defaultValue, char sep) {
    int value = defaultValue;
    StringHelperImpl::parseString(str, key, StringHelperImpl::KIND_INT, sep, &value, nullptr);
    return value;
}

long long StringHelper::parseStringL(const char* str, const char* key, long long defaultValue, char sep) {
    long long value = defaultValue;
    StringHelperImpl::parseString(str, key, StringHelperImpl::KIND_LONG_LONG, sep, &value, nullptr);
    return value;
}

float StringHelper::parseStringF(const char* str, const char* key, float defaultValue, char sep) {
    float value = defaultValue;
    StringHelperImpl::parseString(str, key, StringHelperImpl::KIND_FLOAT, sep, &value, nullptr);
    return value;
}

bool StringHelperImpl::parseString(const char* str, const char* key, int kind, char sep, void* out, char** outString) {
    if (!str || !key) return false;
    const std::string text(str);
    const std::string pattern = std::string(key) + "=";
    const size_t at = text.find(pattern);
    if (at == std::string::npos) return false;
    // Only the first occurrence counts, and it must stand at the start or right after the separator.
    if (at != 0 && text[at - 1] != sep) return false;
    const size_t begin = at + pattern.size();
    const size_t end = text.find(sep, begin);
    const std::string value = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);

    switch (kind) {
        case KIND_INT:
            return out && vex::scanInt(value.c_str(), *static_cast<int*>(out));
        case KIND_FLOAT:
            return out && vex::scanFloat(value.c_str(), *static_cast<float*>(out));
        case KIND_LONG_LONG:
            return out && vex::scanLongLong(value.c_str(), *static_cast<long long*>(out));
        case KIND_STRING: {
            if (!outString) return false;
            char* copy = strdup(value.c_str());
            if (!copy) return false;
            *outString = copy;
            return true;
        }
        default:
            return false;
    }
}
