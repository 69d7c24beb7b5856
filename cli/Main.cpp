// hrefmend: the command-line converter. Same rule, line model and safe write
// as the program, for folders of pages on any system.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <time.h>
#include <unistd.h>
#endif

#include "cli/FileWalk.h"
#include "cli/Options.h"
#include "conversion/FileConversion.h"
#include "conversion/FileError.h"
#include "conversion/FileStore.h"

namespace {

// Milliseconds on a clock that only goes forward. (<chrono> is kept out: its
// texts do not compile in the program's code page.)
std::uint64_t MonotonicMilliseconds()
{
#ifdef _WIN32
    return GetTickCount64();
#else
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
#endif
}

std::string SystemErrorText(int code)
{
#ifdef _WIN32
    char text[512] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(code), 0,
                   text, sizeof text, nullptr);
    std::string result = text;
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' '))
        result.pop_back();
    return result.empty() ? "error " + std::to_string(code) : result;
#else
    return std::strerror(code);
#endif
}

std::string DescribeFailure(const EFileError& error)
{
    const char* what = "cannot be written back";
    switch (error.Kind()) {
    case EFileError::TKind::OpenRead: what = "cannot be opened for reading"; break;
    case EFileError::TKind::OpenWrite: what = "cannot be opened for writing"; break;
    case EFileError::TKind::WriteFailed: what = "write failed part-way (the file is unchanged)"; break;
    }
    return error.Path() + ": " + what + ": " + SystemErrorText(error.SystemError());
}

// A progress line on the terminal for runs long enough to need one.
class ProgressLine {
public:
    explicit ProgressLine(bool enabled) : FEnabled(enabled), FStart(MonotonicMilliseconds()) {}

    void Show(std::size_t done, std::size_t total)
    {
        if (!FEnabled) return;
        const std::uint64_t now = MonotonicMilliseconds();
        if (now - FStart < 500 || now - FLast < 100) return;
        FLast = now;
        constexpr int kWidth = 30;
        const int filled = total ? static_cast<int>(done * kWidth / total) : kWidth;
        std::fprintf(stderr, "\r[%s%s] %3d%% %zu/%zu files", std::string(filled, '#').c_str(),
                     std::string(kWidth - filled, ' ').c_str(), total ? static_cast<int>(done * 100 / total) : 100,
                     done, total);
        std::fflush(stderr);
        FShown = true;
    }

    void Clear()
    {
        if (!FShown) return;
        std::fprintf(stderr, "\r%*s\r", 60, "");
        std::fflush(stderr);
        FShown = false;
    }

private:
    bool FEnabled;
    std::uint64_t FStart;
    std::uint64_t FLast = 0;
    bool FShown = false;
};

class DiffPrinter final : public ConversionObserver {
public:
    DiffPrinter(const std::string& path, ProgressLine& progress) : FPath(path), FProgress(progress) {}
    void LineChanged(std::uint64_t lineNumber, std::string_view before, std::string_view after) override
    {
        FProgress.Clear();
        std::printf("%s:%llu\n-%.*s\n+%.*s\n", FPath.c_str(), static_cast<unsigned long long>(lineNumber),
                    static_cast<int>(before.size()), before.data(), static_cast<int>(after.size()), after.data());
    }

private:
    const std::string& FPath;
    ProgressLine& FProgress;
};

struct Totals {
    std::uint64_t Read = 0, Changed = 0, Failed = 0, Links = 0, BytesRead = 0, BytesWritten = 0;
};

}  // namespace

int main(int argc, char** argv)
{
#ifndef _WIN32
    // A file-size limit makes a write fail (and the file stay as it was) instead of ending the run.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    CliOptions options;
    std::string error;
    if (!ParseCliOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "hrefmend: %s\nTry 'hrefmend --help' for more information.\n", error.c_str());
        return 2;
    }
    if (options.Help) {
        std::fputs(kCliUsage, stdout);
        return 0;
    }

    const LeadBytes lead = options.CodePage932 ? LeadBytes::CodePage932() : LeadBytes::None();
    const std::vector<std::string> keys = MakeLinkKeys({"HREF", "IMG SRC", "BACKGROUND"});

    Totals totals;
    std::vector<std::string> files;
    for (const std::string& path : options.Paths) {
        std::vector<std::string> unreadable;
        switch (KindOfPath(path)) {
        case TPathKind::Folder: ListHtmlFiles(path, options.Recursive, files, unreadable); break;
        case TPathKind::File:
        case TPathKind::Missing: files.push_back(path); break;  // a missing file fails with its reason below
        }
        for (const std::string& folder : unreadable) {
            std::fprintf(stderr, "hrefmend: %s: folder cannot be read\n", folder.c_str());
            ++totals.Failed;
        }
    }

    ProgressLine progress(!options.Quiet && isatty(fileno(stderr)));
    const TWriteMode mode = options.DryRun ? TWriteMode::DryRun : TWriteMode::Write;
    TFileBytes buffer;
    TDeferredCommits deferred;
    // New contents go in place in batches, one disk flush for each batch.
    constexpr std::size_t kBatchFiles = 256;
    const auto commitBatch = [&] {
        for (const EFileError& failure : deferred.CommitAll()) {
            ++totals.Failed;
            --totals.Changed;
            progress.Clear();
            std::fprintf(stderr, "hrefmend: %s\n", DescribeFailure(failure).c_str());
        }
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& path = files[i];
        progress.Show(i, files.size());
        DiffPrinter diff(path, progress);
        try {
            const FileConversionResult result =
                ConvertFileInPlace(path, keys, lead, {options.Diff ? &diff : nullptr, mode, &buffer, &deferred});
            ++totals.Read;
            totals.BytesRead += result.BytesRead;
            if (result.Changed) {
                ++totals.Changed;
                totals.Links += result.LinksRewritten;
                totals.BytesWritten += result.BytesWritten;
                if (!options.Quiet) {
                    progress.Clear();
                    std::printf("%s %s (%llu link%s)\n", options.DryRun ? "would change" : "changed", path.c_str(),
                                static_cast<unsigned long long>(result.LinksRewritten),
                                result.LinksRewritten == 1 ? "" : "s");
                }
            }
        } catch (const EFileError& failure) {
            ++totals.Failed;
            progress.Clear();
            std::fprintf(stderr, "hrefmend: %s\n", DescribeFailure(failure).c_str());
        } catch (const std::bad_alloc&) {
            ++totals.Failed;
            progress.Clear();
            std::fprintf(stderr, "hrefmend: %s: not enough memory to hold the file\n", path.c_str());
        }
        if (deferred.Pending() >= kBatchFiles) commitBatch();
    }
    commitBatch();
    progress.Clear();

    if (!options.Quiet) {
        std::printf("%llu file%s read, %llu %schanged, %llu failed, %llu link%s rewritten, %llu bytes read, %llu bytes "
                    "%s\n",
                    static_cast<unsigned long long>(totals.Read), totals.Read == 1 ? "" : "s",
                    static_cast<unsigned long long>(totals.Changed), options.DryRun ? "would be " : "",
                    static_cast<unsigned long long>(totals.Failed), static_cast<unsigned long long>(totals.Links),
                    totals.Links == 1 ? "" : "s", static_cast<unsigned long long>(totals.BytesRead),
                    static_cast<unsigned long long>(totals.BytesWritten), options.DryRun ? "to write" : "written");
    }
    return totals.Failed ? 1 : 0;
}
