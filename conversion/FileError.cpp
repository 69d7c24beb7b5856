#include "conversion/FileError.h"

#include "conversion/Messages.h"

namespace {

std::string MessageFor(EFileError::TKind kind, const std::string& path)
{
    switch (kind) {
    case EFileError::TKind::OpenRead: return Exception::Format(kCannotOpenFileText, path);
    case EFileError::TKind::OpenWrite: return Exception::Format(kCannotCreateFileText, path);
    case EFileError::TKind::WriteFailed: break;
    }
    return kStreamWriteErrorText;
}

}  // namespace

EFileError::EFileError(TKind kind, std::string path, int systemError)
    : Exception(MessageFor(kind, path)), FKind(kind), FPath(std::move(path)), FSystemError(systemError)
{
}

EFileError::EFileError(TKind kind, std::string path, std::string reason)
    : Exception(MessageFor(kind, path)), FKind(kind), FPath(std::move(path)), FSystemError(0), FReason(std::move(reason))
{
}
