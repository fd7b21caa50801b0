#pragma once
// The text of the rich-text (RTF) help files, for the help viewer. Only what a reader needs is
// kept: the words, paragraph and line breaks, tabs and the special characters; fonts, colours,
// styles, pictures and every other destination are dropped.
#include <string>
#include <string_view>

namespace shell {

// True when the bytes are an RTF document ("{\rtf" at the start).
bool isRtf(std::string_view bytes);

// The text of an RTF document as UTF-8: \par, \line, \sect, \page and \row end a line, \tab and
// \cell give a tab; \'xx escapes and 8-bit bytes are Windows-1252, \uN escapes Unicode (pairs of
// surrogates joined, the \ucN fallback characters skipped). Destinations that hold no text
// ({\*...}, \fonttbl, \colortbl, \stylesheet, \info, \pict...) and the bytes of \binN are
// skipped. Never fails: what cannot be read (a bad escape, an unpaired surrogate, unbalanced
// braces) is left out or read as far as it goes, and the result is always valid UTF-8.
std::string rtfToText(std::string_view rtf);

} // namespace shell
