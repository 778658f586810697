// A picture's title as the list page means it: the alt value with its
// character references decoded.
#ifndef ORVANE_SLIDESHOW_TITLE_H_
#define ORVANE_SLIDESHOW_TITLE_H_

#include <string>
#include <string_view>

namespace orvane {

// `alt` with each character reference decoded once, left to right: the named
// ones &amp; &lt; &gt; &quot; &apos;, and &#NNN; and &#xHH; (any number of
// digits, either case of x and of the hex digits) as the UTF-8 of their code
// point. A numeric reference to 0, to a surrogate (D800-DFFF) or beyond
// 10FFFF becomes U+FFFD, the replacement character, as browsers show it.
// Anything else, an unknown name or a reference without its semicolon, stays
// as written. The result is never longer than `alt`. Throws only bad_alloc.
std::string decodeTitle(std::string_view alt);

}  // namespace orvane

#endif  // ORVANE_SLIDESHOW_TITLE_H_
