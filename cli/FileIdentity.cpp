#include "cli/FileIdentity.h"

#include <set>

#ifdef _WIN32
#include <windows.h>

#include "base/SystemHandles.h"
#else
#include <sys/stat.h>
#endif

std::optional<TFileKey> FileKeyOf(const TFilePath& path)
{
#ifdef _WIN32
    // No access asked for: the identity of a file another program holds, or
    // that we may not read, is still known. Backup semantics open a folder too.
    const TFileHandle file(
        CreateFileW(path.Wide().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!file || !GetFileInformationByHandle(file.Get(), &info)) return std::nullopt;
    return TFileKey{.Volume = info.dwVolumeSerialNumber,
                         .Index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
#else
    struct stat st {};
    if (stat(path.Shown().c_str(), &st) != 0) return std::nullopt;
    return TFileKey{.Volume = static_cast<std::uint64_t>(st.st_dev),
                         .Index = static_cast<std::uint64_t>(st.st_ino)};
#endif
}

void RemoveRepeatedFiles(std::vector<TFilePath>& files)
{
    std::set<TFileKey> seen;
    std::erase_if(files, [&seen](const TFilePath& file) {
        const std::optional<TFileKey> identity = FileKeyOf(file);
        return identity && !seen.insert(*identity).second;
    });
}
