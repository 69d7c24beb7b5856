// Errors of the file layer: what failed, on which path, and the system's code.
#pragma once

#include <string>

#include "vcl/Exception.h"

class EFileError : public Exception {
public:
    enum class TKind {
        OpenRead,     // the file can't be opened for reading
        OpenWrite,    // the file can't be opened for writing
        WriteFailed,  // a write stopped part-way
    };
    static constexpr int kKindCount = 3;

    EFileError(TKind kind, std::string path, int systemError);
    // A failure the system has no code for (a path that names no regular file).
    EFileError(TKind kind, std::string path, std::string reason);

    TKind Kind() const { return FKind; }
    const std::string& Path() const { return FPath; }
    int SystemError() const { return FSystemError; }  // errno, or GetLastError on Windows; 0 with a Reason
    const std::string& Reason() const { return FReason; }

    // What the kind means in the converter's English, for a line that names
    // the path before it and the system's reason after it.
    static const char* EnglishText(TKind kind);

private:
    TKind FKind;
    std::string FPath;
    int FSystemError;
    std::string FReason;
};
