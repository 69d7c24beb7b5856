// The ANSI code page of the running system, as the rule and path helpers need it.
#pragma once

#include <string>

#include "conversion/LinkRule.h"

#ifdef _WIN32
// The lead bytes of the system's ANSI code page, read once.
const LeadBytes& SystemLeadBytes();
#endif

// Offset of the last "\" or "/" that is a character of its own (not the second
// byte of a double-byte character), or npos.
std::size_t LastPathSeparator(const std::string& path, const LeadBytes& lead);

// Whether the text's last character is "\".
bool EndsWithBackslash(const std::string& text, const LeadBytes& lead);
