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

    EFileError(TKind kind, std::string path, int systemError);

    TKind Kind() const { return FKind; }
    const std::string& Path() const { return FPath; }
    int SystemError() const { return FSystemError; }  // errno, or GetLastError on Windows

private:
    TKind FKind;
    std::string FPath;
    int FSystemError;
};
