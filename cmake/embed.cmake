# Makes a file into a C++ byte array, at build time (cmake -P):
#   cmake -DINPUT=<file> -DOUTPUT=<file.cc> -DNAME=<name> -P embed.cmake
# OUTPUT defines, in namespace orvane, `const unsigned char NAME[]` with the
# bytes of INPUT and `const std::size_t NAMESize`. Its text names neither
# file's folder, so the program carries no path of the build machine.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
# Sixteen bytes a line.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
get_filename_component(from "${INPUT}" NAME)
file(WRITE "${OUTPUT}"
"// Made from ${from} by cmake/embed.cmake at build time.
#include <cstddef>

namespace orvane {

extern const unsigned char ${NAME}[] = {
    ${bytes}};
extern const std::size_t ${NAME}Size = ${size};

}  // namespace orvane
")
