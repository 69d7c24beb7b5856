#include "conversion/FileError.h"

#include "conversion/Messages.h"

namespace {

// Each kind's text, indexed by the kind, one table per language. The program's
// texts are the message an EFileError carries ("%s" takes the path, once).
constexpr const char* kJapaneseTexts[EFileError::kKindCount] = {
    kCannotOpenFileText,    // OpenRead
    kCannotCreateFileText,  // OpenWrite
    kStreamWriteErrorText,  // WriteFailed
};
constexpr const char* kEnglishTexts[EFileError::kKindCount] = {
    "cannot be opened for reading",                   // OpenRead
    "cannot be opened for writing",                   // OpenWrite
    "write failed part-way (the file is unchanged)",  // WriteFailed
};
static_assert(static_cast<int>(EFileError::TKind::WriteFailed) == EFileError::kKindCount - 1,
              "every kind has its row in each table");

std::string MessageFor(EFileError::TKind kind, const std::string& path)
{
    return Exception::Format(kJapaneseTexts[static_cast<int>(kind)], path);
}

}  // namespace

const char* EFileError::EnglishText(TKind kind) { return kEnglishTexts[static_cast<int>(kind)]; }

EFileError::EFileError(TKind kind, std::string path, int systemError)
    : Exception(MessageFor(kind, path)), FKind(kind), FPath(std::move(path)), FSystemError(systemError)
{
}

EFileError::EFileError(TKind kind, std::string path, std::string reason)
    : Exception(MessageFor(kind, path)), FKind(kind), FPath(std::move(path)), FSystemError(0), FReason(std::move(reason))
{
}
