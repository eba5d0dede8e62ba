// Typed values read out of option strings, the tokenizer that walks them, and both under a locale that
// writes decimals with a comma.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/text/StringHelper.h"
#include "platform/text/StringTokenizer.h"

namespace {

constexpr int kDefault = -99;

struct IntCase {
    const char* str;
    const char* key;
    int expected;
};

const IntCase kIntCases[] = {
    {"a=5,b=7", "b", 7},
    {"a=5,b=7", "a", 5},
    {"a=5,b=7", "c", kDefault},
    {"ab=5,b=7", "b", kDefault},  // only the first "b=" counts, and it stands inside "ab="
    {"x=1,b=2,b=3", "b", 2},      // first occurrence only
    {"b=12abc", "b", 12},
    {"b=", "b", kDefault},
    {"b=x", "b", kDefault},
    {"b=,c=4", "b", kDefault},
    {"b= 5", "b", 5},
    {"b =5", "b", kDefault},
    {"b=-7", "b", -7},
    {"b=+7", "b", 7},
    {"b=+-7", "b", kDefault},
    {"b=2147483647", "b", 2147483647},
    {"b=-2147483648", "b", -2147483647 - 1},
    {"b=2147483648", "b", kDefault},  // out of range: the default, never a wrapped value
    {"b=99999999999999999999", "b", kDefault},
    {"ratio=0.5", "ratio", 0},
    {"", "b", kDefault},
};

TEST(OptionStrings, IntegersFollowTheKeyRules) {
    for (const IntCase& c : kIntCases) {
        EXPECT_EQ(c.expected, StringHelper::parseStringI(c.str, c.key, kDefault, ',')) << c.str << " key " << c.key;
    }
}

TEST(OptionStrings, NullStringOrKeyGivesTheDefault) {
    EXPECT_EQ(kDefault, StringHelper::parseStringI(nullptr, "b", kDefault, ','));
    EXPECT_EQ(kDefault, StringHelper::parseStringI("b=1", nullptr, kDefault, ','));
    EXPECT_EQ(2.5f, StringHelper::parseStringF(nullptr, "b", 2.5f, ','));
    EXPECT_EQ(7LL, StringHelper::parseStringL("b=1", nullptr, 7LL, ','));
    EXPECT_EQ(nullptr, StringHelper::safestrdup(nullptr));
}

TEST(OptionStrings, LongLongAndFloatValues) {
    EXPECT_EQ(9000000000LL, StringHelper::parseStringL("t=9000000000,u=1", "t", 0, ','));
    EXPECT_EQ(-1LL, StringHelper::parseStringL("t=99999999999999999999", "t", -1, ','));
    EXPECT_EQ(0.5f, StringHelper::parseStringF("ratio=0.5", "ratio", 3.0f, ','));
    EXPECT_EQ(-0.25f, StringHelper::parseStringF("a=1,ratio=-2.5e-1", "ratio", 3.0f, ','));
    EXPECT_EQ(1.5f, StringHelper::parseStringF("ratio= 1.5px", "ratio", 3.0f, ','));
    EXPECT_EQ(3.0f, StringHelper::parseStringF("ratio=1e999", "ratio", 3.0f, ','));  // overflow: the default
    EXPECT_EQ(3.0f, StringHelper::parseStringF("ratio=.", "ratio", 3.0f, ','));
}

TEST(OptionStrings, OtherSeparatorsAndStringValues) {
    EXPECT_EQ(4, StringHelper::parseStringI("a=1;b=4", "b", kDefault, ';'));
    EXPECT_EQ(kDefault, StringHelper::parseStringI("a=1,b=4", "b", kDefault, ';'));

    char* value = nullptr;
    ASSERT_TRUE(StringHelperImpl::parseString("n=abc,m=1", "n", StringHelperImpl::KIND_STRING, ',', nullptr, &value));
    EXPECT_STREQ("abc", value);
    free(value);
    int out = 0;
    EXPECT_FALSE(StringHelperImpl::parseString("n=1", "n", 4, ',', &out, nullptr));
    EXPECT_FALSE(StringHelperImpl::parseString("n=1", "n", StringHelperImpl::KIND_STRING, ',', &out, nullptr));
}

TEST(Tokenizer, EmptyTokensAreConsumedAndTheEndIsFinal) {
    android::sp<StringTokenizer> t = StringTokenizer::create("a,,b", ",");
    char* token = nullptr;
    ASSERT_TRUE(t->nextTokenS(&token));
    EXPECT_STREQ("a", token);
    free(token);
    ASSERT_TRUE(t->nextTokenS(&token));
    EXPECT_STREQ("", token);
    free(token);
    ASSERT_TRUE(t->nextTokenS(&token));
    EXPECT_STREQ("b", token);
    free(token);
    token = nullptr;
    EXPECT_FALSE(t->nextTokenS(&token));
    EXPECT_EQ(nullptr, token);
}

TEST(Tokenizer, NumbersFromTokens) {
    android::sp<StringTokenizer> t = StringTokenizer::create("5,,7,x,12abc,9000000000,0.25,-3", ",");
    int i = -1;
    EXPECT_TRUE(t->nextTokenI(i));
    EXPECT_EQ(5, i);
    EXPECT_FALSE(t->nextTokenI(i));  // the empty token is consumed
    EXPECT_EQ(5, i);
    EXPECT_TRUE(t->nextTokenI(i));
    EXPECT_EQ(7, i);
    EXPECT_FALSE(t->nextTokenI(i));  // "x"
    EXPECT_TRUE(t->nextTokenI(i));
    EXPECT_EQ(12, i);
    EXPECT_FALSE(t->nextTokenI(i));  // 9000000000 does not fit an int ...
    long long l = 0;
    t = StringTokenizer::create("9000000000", ",");
    EXPECT_TRUE(t->nextTokenL(l));  // ... but a long long
    EXPECT_EQ(9000000000LL, l);
    t = StringTokenizer::create("0.25,-3", ",");
    float f = 0.0f;
    EXPECT_TRUE(t->nextTokenF(f));
    EXPECT_EQ(0.25f, f);
    EXPECT_TRUE(t->nextTokenF(f));
    EXPECT_EQ(-3.0f, f);
    EXPECT_FALSE(t->nextTokenF(f));
}

TEST(Tokenizer, NullStringOrDelimitersGiveNoTokens) {
    char* token = nullptr;
    EXPECT_FALSE(StringTokenizer::create(nullptr, ",")->nextTokenS(&token));
    EXPECT_FALSE(StringTokenizer::create("a,b", nullptr)->nextTokenS(&token));
    EXPECT_EQ(nullptr, token);
    // A string without delimiters is one token; several delimiter characters all separate.
    android::sp<StringTokenizer> t = StringTokenizer::create("1;2,3", ",;");
    int v = 0;
    EXPECT_TRUE(t->nextTokenI(v));
    EXPECT_TRUE(t->nextTokenI(v));
    EXPECT_TRUE(t->nextTokenI(v));
    EXPECT_EQ(3, v);
    EXPECT_FALSE(t->nextTokenI(v));
}

// A German locale, built beside the test, writes 0,5.
TEST(OptionStrings, DecimalPointDoesNotDependOnTheLocale) {
    setenv("LOCPATH", PLATFORM_TEST_LOCALE_DIR, 1);
    ASSERT_NE(nullptr, setlocale(LC_ALL, "de_DE.UTF-8")) << "the test locale was not built";
    char printed[16];
    snprintf(printed, sizeof(printed), "%.1f", 0.5);
    ASSERT_STREQ("0,5", printed);  // the locale is really in force

    EXPECT_EQ(0.5f, StringHelper::parseStringF("ratio=0.5", "ratio", 3.0f, ','));
    EXPECT_EQ(1.0f, StringHelper::parseStringF("ratio=1,5", "ratio", 3.0f, ','));  // ',' separates, as always
    float f = 0.0f;
    EXPECT_TRUE(StringTokenizer::create("2.75", ",")->nextTokenF(f));
    EXPECT_EQ(2.75f, f);
    setlocale(LC_ALL, "C");
}

}  // namespace
