// Byte-level text helpers that are not about one protocol.
#ifndef ORVANE_BASE_TEXT_H_
#define ORVANE_BASE_TEXT_H_

#include <string>
#include <string_view>

namespace orvane {

// Lower-cases for comparisons: A-Z become a-z; a stretch of bytes >= 128 must
// be valid UTF-8 (else std::runtime_error "4invalid UTF-8 sequence") and keeps
// its bytes, except that the characters whose lower case is an ASCII letter
// (the Kelvin sign) become that letter.
std::string lowerCase(std::string_view text);

// Whether `a` and `b` are the same with ASCII letters compared without case;
// every other byte as it stands. For the names and tokens of protocols,
// which hold no letter that Unicode folds onto ASCII (the Kelvin sign folds
// onto "k"), so nothing is missed.
bool sameNoCase(std::string_view a, std::string_view b);
// Whether `s` begins with `prefix`, compared as sameNoCase() does.
bool startsWithNoCase(std::string_view s, std::string_view prefix);

// Appends each of `bytes` as `prefix` and two hex digits: 0-9 and A-F where
// `upper`, else a-f ("%C3%A9", "\\x1b").
void appendHex(std::string& out, std::string_view bytes, std::string_view prefix, bool upper);

}  // namespace orvane

#endif  // ORVANE_BASE_TEXT_H_
