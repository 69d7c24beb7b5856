// What a Windows file carries beside its content: named streams (the mark a
// browser puts on a downloaded page), encryption, compression. The file store
// reads them from the old file and gives them to the new one through these
// calls; they go through one replaceable object so that a test can stand for a
// file system this machine lacks (Wine keeps none of the three).
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <string>
#include <vector>

class TFileExtrasCalls {
public:
    virtual ~TFileExtrasCalls() = default;
    // The named data streams of the file at `path`, as ":NAME:$DATA"; the
    // unnamed one (the content) is not listed. False, with GetLastError set,
    // when they cannot be told; a file system without streams lists none.
    virtual bool NamedStreams(const std::wstring& path, std::vector<std::wstring>& streams);
    // Copies one stream of `from` to the same stream of `to`, flushed to disk;
    // false with GetLastError set.
    virtual bool CopyStream(const std::wstring& from, const std::wstring& to, const std::wstring& stream);
    // The open file's attributes (FILE_ATTRIBUTE_ENCRYPTED, FILE_ATTRIBUTE_COMPRESSED among them).
    virtual DWORD Attributes(HANDLE file);
    // Compresses the open file with the file system's default format.
    virtual bool Compress(HANDLE file);

    // The calls in use: the system's, or those given to Use until Use(nullptr).
    static TFileExtrasCalls& Current();
    static void Use(TFileExtrasCalls* calls);
};
#endif
