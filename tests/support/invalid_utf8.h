// Byte strings that are no UTF-8, one of each way to go wrong, for every
// reader that must refuse them.
#ifndef ORVANE_TESTS_SUPPORT_INVALID_UTF8_H_
#define ORVANE_TESTS_SUPPORT_INVALID_UTF8_H_

namespace orvane {

inline constexpr const char* kInvalidUtf8[] = {
    "\x80",              // continuation byte alone
    "a\xc3",             // cut short
    "\xc0\x80",          // overlong
    "\xed\xa0\x80",      // surrogate
    "\xf4\x90\x80\x80",  // above U+10FFFF
    "\xc3\x28",          // bad continuation
    "\xff",
};

}  // namespace orvane

#endif  // ORVANE_TESTS_SUPPORT_INVALID_UTF8_H_
