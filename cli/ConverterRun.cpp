#include "cli/ConverterRun.h"

#include <cstring>
#include <functional>
#include <optional>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

#ifndef _WIN32
#include "cli/LinkCheckWorker.h"
#endif
#include "conversion/FileError.h"
#include "conversion/LinkData.h"

namespace {

// New contents go in place in batches, one disk flush for each batch, on a
// thread of their own while the next pages are converted. A batch is handed
// over once it holds kBatchFiles contents (waiting for the one before it), or
// sooner, from kEagerFiles, when the one before it is in place already: the
// disk is kept busy, and little is left to put in place after the last page.
constexpr std::size_t kBatchFiles = 256;
constexpr std::size_t kEagerFiles = 32;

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

bool IsTerminal(std::FILE* stream)
{
#ifdef _WIN32
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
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

// Whether findings may be written while pages are still being converted: not
// where failures would be seen among them (a terminal, "2>&1"), and not into a
// pipe, whose reader may close it ("| head") and so end the run part way.
bool TakesFindingsEarly(std::FILE* out, std::FILE* err)
{
#ifdef _WIN32
    // The C library tells no file identity here.
    (void)out;
    (void)err;
    return false;
#else
    struct stat to{}, failures{};
    if (fstat(fileno(out), &to) != 0 || fstat(fileno(err), &failures) != 0) return false;
    if (S_ISFIFO(to.st_mode) || S_ISSOCK(to.st_mode)) return false;
    return to.st_dev != failures.st_dev || to.st_ino != failures.st_ino;
#endif
}

class DiffPrinter final : public ConversionObserver {
public:
    DiffPrinter(const std::string& path, std::FILE* out, std::function<void()> beforeLine)
        : FPath(path), FOut(out), FBeforeLine(std::move(beforeLine))
    {
    }
    void LineChanged(std::uint64_t lineNumber, std::string_view before, std::string_view after) override
    {
        FBeforeLine();
        std::fprintf(FOut, "%s:%llu\n-%.*s\n+%.*s\n", FPath.c_str(), static_cast<unsigned long long>(lineNumber),
                     static_cast<int>(before.size()), before.data(), static_cast<int>(after.size()), after.data());
    }

private:
    const std::string& FPath;
    std::FILE* FOut;
    std::function<void()> FBeforeLine;
};

// Pages converted at once on threads of their own: --jobs, else one for each
// core, up to four (the run's own thread mostly waits for them). --diff
// prints each page's changed lines as it is converted, so its pages are
// converted one at a time; so are the pages on Windows, where each is put in
// place as soon as it is written.
std::size_t ConversionThreads(const CliOptions& options)
{
#ifdef _WIN32
    (void)options;
    return 0;
#else
    if (options.Diff) return 0;
    if (options.Jobs == 0) return TPagePool::DefaultThreads();
    return options.Jobs == 1 ? 0 : options.Jobs;
#endif
}

}  // namespace

std::string DescribeFailure(const EFileError& error)
{
    const std::string reason = error.Reason().empty() ? SystemErrorText(error.SystemError()) : error.Reason();
    return error.Path() + ": " + EFileError::EnglishText(error.Kind()) + ": " + reason;
}

TConverterRun::TConverterRun(const CliOptions& options, std::FILE* out, std::FILE* err)
    : FOptions(options), FOut(out), FErr(err),
      FLead(options.CodePage932 ? LeadBytes::CodePage932() : LeadBytes::None()),
      FKeys(MakeLinkKeys(LinkKeywordList())),
      FThreads(ConversionThreads(options)), FProgressEnabled(!options.Quiet && IsTerminal(err)),
      FStart(MonotonicMilliseconds())
{
    if (!options.Check) return;
    FChecker = std::make_unique<TLinkChecker>(options.CodePage932, options.CheckIgnored);
    FChecker->FolderFailed = [this](const TFilePath& folder, int error) {
        ReportFailure(folder.Shown() + ": folder cannot be read: " + SystemErrorText(error));
    };
}

void TConverterRun::ReportWalkFailure(const TWalkFailure& failure)
{
    ReportFailure(failure.Path + ": " + failure.What + ": " + SystemErrorText(failure.SystemError));
}

void TConverterRun::ConvertAll(const std::vector<TFilePath>& files)
{
    // Where nothing else goes to the output before them, findings go out as
    // soon as their place in path order is reached: the run then holds few.
    TFindingsOrder order(files, FChecker && FOptions.Quiet && !FOptions.Diff && TakesFindingsEarly(FOut, FErr));
    const TFindingsStore::TWrite write = [this](std::string_view text) { WriteOut(text); };
    // Where pages are converted on threads of their own, each thread checks
    // the pages it converts, while their bytes are in its core's cache, with
    // a checker of its own (one for each of the pool's slots).
    FCheckedAlongside = FChecker && FThreads > 0;
    if (FCheckedAlongside) FChecker->SetLanes(TPagePool::Slots(FThreads));
    struct TForget {
        TLinkCheckWorker*& Worker;
        bool& Alongside;
        ~TForget()
        {
            Worker = nullptr;
            Alongside = false;
        }
    } forget{FWorker, FCheckedAlongside};
#ifndef _WIN32
    // Else the check runs beside the conversion, in its waits for the disk,
    // from copies of the pages converted.
    std::optional<TLinkCheckWorker> worker;
    if (FChecker && !FCheckedAlongside) FWorker = &worker.emplace(*FChecker, order, write);
#endif
    // A page's changed lines are printed as it is converted: --diff gives no threads.
    std::optional<DiffPrinter> diff;
    const auto convert = [&](std::size_t index, std::size_t slot, TConvertedPage& page, TCheckedPage& read) {
        if (FOptions.Diff) diff.emplace(files[index].Shown(), FOut, [this] { ClearProgress(); });
        ConvertPage(files[index], page, read, diff ? &*diff : nullptr);
        if (FCheckedAlongside && page.Result) CheckWhereConverted(files[index], index, slot, page, read);
    };
    TPagePool pool(files.size(), FThreads, convert);
    for (std::size_t i = 0; i < files.size(); ++i) {
        ShowProgress(i, files.size());
        Accept(files[i], pool.Next());
        pool.Release();
        if (!FWorker && order.Done(i)) FChecker->WriteFindingsBefore(order.Bound(), write);
        const std::size_t pending = FDeferred.Pending();
        if (pending >= kBatchFiles || (pending >= kEagerFiles && !FCommitter.Busy())) HandOverBatch();
    }
    CommitBatch();
#ifndef _WIN32
    if (worker)
        for (const std::string& page : worker->Finish()) ReportFailure(page + ": not enough memory to hold the file");
#endif
    ClearProgress();
}

void TConverterRun::Convert(const TFilePath& file)
{
    if (!FSingle) FSingle = std::make_unique<TSinglePage>();
    TConvertedPage& page = FSingle->Page;
    page.Begin(&FSingle->Read);
    DiffPrinter diff(file.Shown(), FOut, [this] { ClearProgress(); });
    ConvertPage(file, page, FSingle->Read, FOptions.Diff ? &diff : nullptr);
    Accept(file, page);
}

void TConverterRun::ConvertPage(const TFilePath& file, TConvertedPage& page, TCheckedPage& read,
                                ConversionObserver* observer) const
{
    const TWriteMode mode = FOptions.DryRun ? TWriteMode::DryRun : TWriteMode::Write;
    try {
        page.Result = ConvertFileInPlace(file, FKeys, FLead,
                                         {.Observer = observer,
                                          .Mode = mode,
                                          .Buffer = &read.Bytes,
                                          .Deferred = &page.Deferred,
                                          .BackupSuffix = FOptions.BackupSuffix,
                                          .Links = FChecker ? &read.Links : nullptr});  // the links it reads
    } catch (const EFileError& failure) {
        page.Failure = failure;
    } catch (const std::bad_alloc&) {
        page.OutOfMemory = true;
    }
}

void TConverterRun::CheckWhereConverted(const TFilePath& file, std::size_t index, std::size_t slot,
                                        TConvertedPage& page, const TCheckedPage& read) const
{
    try {
        const TLinkChecker::TListing* listing = FChecker->ListingWithoutReport(file);
        if (listing)
            FChecker->Lane(slot).CheckLinks(file, *listing, read.Links, index);
        else
            page.CheckUnlisted = true;  // reported when the run takes the page
    } catch (const std::bad_alloc&) {
        page.CheckFailed = true;
    }
}

void TConverterRun::Accept(const TFilePath& file, TConvertedPage& page)
{
    const std::string& path = file.Shown();
    bool checked = false;  // the check had its turn at the page
    try {
        if (page.Failure) throw *page.Failure;
        if (page.OutOfMemory) throw std::bad_alloc();
        const FileConversionResult& result = *page.Result;
        ++FTotals.Read;
        FTotals.BytesRead += result.BytesRead;
        if (FChecker) {
            // (Its new content, if any, is removed with the page: it stays as it was.)
            if (page.CheckFailed) throw std::bad_alloc();
            CheckPage(file, page);
            checked = true;
        }
        if (result.Changed) {
            if (page.Deferred.Pending()) {
                FWaiting.push_back({.Path = path, .Result = result});  // reported once it is in place
                try {
                    FDeferred.TakeOver(page.Deferred);
                } catch (...) {
                    FWaiting.pop_back();  // its new content is removed with the page's slot
                    throw;
                }
            } else {
                ReportChanged({.Path = path, .Result = result});
            }
        }
    } catch (const EFileError& failure) {
        ReportFailure(DescribeFailure(failure));
    } catch (const std::bad_alloc&) {
        ReportFailure(path + ": not enough memory to hold the file");
    }
    if (!checked) PassOver();
}

void TConverterRun::CheckPage(const TFilePath& file, const TConvertedPage& page)
{
    if (FCheckedAlongside) {
        if (page.CheckUnlisted) FChecker->ListingFor(file);  // reports its folder, the first time
        return;
    }
#ifndef _WIN32
    if (FWorker) {
        FWorker->Check(file, *page.Read);  // a folder that can't be listed passes it over
        return;
    }
#endif
    FChecker->CheckPage(file, page.Read->Links);
}

void TConverterRun::PassOver()
{
#ifndef _WIN32
    // Every page takes its turn with the worker, so that findings keep their order.
    if (FWorker) FWorker->Skip();
#endif
}

void TConverterRun::HandOverBatch()
{
    ReportPlaced(FCommitter.Start(FDeferred));
    FPlacing = std::move(FWaiting);
    FWaiting.clear();
}

void TConverterRun::CommitBatch()
{
    HandOverBatch();
    ReportPlaced(FCommitter.Finish());
}

// One outcome per change handed over, in the same order.
void TConverterRun::ReportPlaced(const std::vector<TFileStoreBatch::TOutcome>& outcomes)
{
    for (const TFileStoreBatch::TOutcome& outcome : outcomes)
        if (outcome.Error) ReportFailure(DescribeFailure(*outcome.Error));
    for (std::size_t i = 0; i < FPlacing.size(); ++i)
        if (i >= outcomes.size() || !outcomes[i].Error) ReportChanged(FPlacing[i]);
    FPlacing.clear();
}

void TConverterRun::WriteOut(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), FOut);
}

void TConverterRun::ReportChanged(const TChange& change)
{
    ++FTotals.Changed;
    FTotals.Links += change.Result.LinksRewritten;
    FTotals.BytesWritten += change.Result.BytesWritten;
    if (FOptions.Quiet) return;
    ClearProgress();
    std::fprintf(FOut, "%s %s (%llu link%s)\n", FOptions.DryRun ? "would change" : "changed", change.Path.c_str(),
                 static_cast<unsigned long long>(change.Result.LinksRewritten),
                 change.Result.LinksRewritten == 1 ? "" : "s");
}

void TConverterRun::ReportFailure(const std::string& text)
{
    ++FTotals.Failed;
    ClearProgress();
    std::fprintf(FErr, "hrefmend: %s\n", text.c_str());
}

void TConverterRun::PrintSummary() const
{
    if (FOptions.Quiet) return;
    const TRunTotals& t = FTotals;
    std::fprintf(FOut,
                 "%llu file%s read, %llu %schanged, %llu failed, %llu link%s rewritten, %llu bytes read, %llu bytes %s\n",
                 static_cast<unsigned long long>(t.Read), t.Read == 1 ? "" : "s",
                 static_cast<unsigned long long>(t.Changed), FOptions.DryRun ? "would be " : "",
                 static_cast<unsigned long long>(t.Failed), static_cast<unsigned long long>(t.Links),
                 t.Links == 1 ? "" : "s", static_cast<unsigned long long>(t.BytesRead),
                 static_cast<unsigned long long>(t.BytesWritten), FOptions.DryRun ? "to write" : "written");
}

std::size_t TConverterRun::PrintLinkFindings()
{
    if (!FChecker) return 0;
    FChecker->WriteFindings([this](std::string_view text) { WriteOut(text); });
    const std::size_t count = FChecker->FindingCount();
    if (!FOptions.Quiet) std::fprintf(FOut, "%zu link%s reported\n", count, count == 1 ? "" : "s");
    return count;
}

// A progress line on the terminal for runs long enough to need one.
void TConverterRun::ShowProgress(std::size_t done, std::size_t total)
{
    if (!FProgressEnabled) return;
    const std::uint64_t now = MonotonicMilliseconds();
    if (now - FStart < 500 || now - FLastProgress < 100) return;
    FLastProgress = now;
    constexpr int kWidth = 30;
    const int filled = total ? static_cast<int>(done * kWidth / total) : kWidth;
    std::fprintf(FErr, "\r[%s%s] %3d%% %zu/%zu files", std::string(filled, '#').c_str(),
                 std::string(kWidth - filled, ' ').c_str(), total ? static_cast<int>(done * 100 / total) : 100, done,
                 total);
    std::fflush(FErr);
    FProgressShown = true;
}

void TConverterRun::ClearProgress()
{
    if (!FProgressShown) return;
    std::fprintf(FErr, "\r%*s\r", 60, "");
    std::fflush(FErr);
    FProgressShown = false;
}
