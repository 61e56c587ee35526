#pragma once

// Floating-point numbers to and from text, as std::to_chars and
// std::from_chars do them, also where the standard library has no
// floating-point versions of those (the browser build's): the trace must
// read byte for byte the same whichever front end wrote it.
//
// writeShortest: the shortest text that reads back as the same value, in
// fixed or scientific notation, whichever is shorter (fixed on a tie), as
// std::to_chars(first, last, value) with no format. Finite values only.
// Returns the end of the text, or nullptr when it does not fit.
//
// readNumber: a decimal number in the general format of std::from_chars
// (an optional '-', digits with an optional point, an optional exponent;
// "inf" and "nan" too). False, leaving `value` alone, on anything else or
// when the value is out of range; `end` is where the number ended.

#include <string_view>

namespace engine {

char* writeShortest(char* first, char* last, double value);
char* writeShortest(char* first, char* last, float value);

bool readNumber(std::string_view text, double& value, const char*& end);

// The portable implementations behind the two above, always built so that
// the native tests can check them against the standard library's.
namespace detail {
char* writeShortestPortable(char* first, char* last, double value);
char* writeShortestPortable(char* first, char* last, float value);
bool readNumberPortable(std::string_view text, double& value, const char*& end);
}  // namespace detail

}  // namespace engine
