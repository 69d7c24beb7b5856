// How the file layer names a file. On Windows a file is reached by its UTF-16
// name, which also holds names the ANSI code page cannot (Korean, simplified
// Chinese, emoji on a Japanese system); the ANSI text is what a person sees in
// messages. Elsewhere the one byte string is both.
#pragma once

#include <string>

class TFilePath {
public:
    // An ANSI path; on Windows it is reached by its UTF-16 form.
    TFilePath(std::string path);  // implicit: every ANSI path names a file
    TFilePath(const char* path) : TFilePath(std::string(path)) {}
#ifdef _WIN32
    // A file reached by `wide`, shown to people as `shown`.
    TFilePath(std::wstring wide, std::string shown);
    // A file reached by `wide`, shown as its ANSI form ("?" for what the code page lacks).
    static TFilePath FromWide(std::wstring wide);
    const std::wstring& Wide() const { return FWide; }
#endif
    // The text for messages: the path as the caller showed it.
    const std::string& Shown() const { return FShown; }

private:
    std::string FShown;
#ifdef _WIN32
    std::wstring FWide;
#endif
};

#ifdef _WIN32
// Conversions between the ANSI code page and UTF-16; a character the code page
// lacks becomes "?".
std::wstring AnsiToWide(const std::string& text);
std::string WideToAnsi(const std::wstring& text);
#endif
