// hrefmend: the command-line converter. Same rule, line model and safe write
// as the program, for folders of pages on any system.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#endif

#include "cli/ConverterRun.h"
#include "cli/FileIdentity.h"
#include "cli/FileWalk.h"
#include "cli/FullPath.h"
#include "cli/Options.h"

namespace {

// The arguments after the program name, as ANSI text for parsing and
// messages, and (on Windows) as the UTF-16 names the files are reached by.
struct TArguments {
    std::vector<std::string> Shown;
#ifdef _WIN32
    std::vector<std::wstring> Wide;
#endif
    TFilePath PathAt(std::size_t index) const
    {
#ifdef _WIN32
        // Messages show the path as it was typed; the file is reached by its full path.
        return TFilePath(ExtendedFullPath(Wide[index]), Shown[index]);
#else
        return TFilePath(Shown[index]);
#endif
    }
};

TArguments ReadArguments(int argc, char** argv)
{
    TArguments args;
#ifdef _WIN32
    (void)argc;
    (void)argv;
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i) {
            args.Wide.emplace_back(wide[i]);
            args.Shown.push_back(WideToAnsi(wide[i]));
        }
        LocalFree(wide);
    }
#else
    args.Shown.assign(argv + 1, argv + argc);
#endif
    return args;
}

}  // namespace

int main(int argc, char** argv)
{
#ifndef _WIN32
    // A file-size limit makes a write fail (and the file stay as it was) instead of ending the run.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    const TArguments args = ReadArguments(argc, argv);
    CliOptions options;
    std::string error;
    if (!ParseCliOptions(args.Shown, options, error)) {
        std::fprintf(stderr, "hrefmend: %s\nTry 'hrefmend --help' for more information.\n", error.c_str());
        return 2;
    }
    if (options.Help) {
        std::fputs(kCliUsage, stdout);
        return 0;
    }
    if (options.Version) {
        std::fputs(kCliVersion, stdout);
        return 0;
    }

    TConverterRun run(options, stdout, stderr);
    std::vector<TFilePath> files;
    for (std::size_t index : options.PathArgs) {
        const TFilePath path = args.PathAt(index);
        std::vector<TWalkFailure> failures;
        switch (KindOfPath(path)) {
        case TPathKind::Folder: ListHtmlFiles(path, options.Recursive, files, failures); break;
        case TPathKind::File:
        case TPathKind::Missing: files.push_back(path); break;  // a missing file fails with its reason below
        }
        for (const TWalkFailure& failure : failures) run.ReportWalkFailure(failure);
    }
    // Identities are taken before any page is replaced: a new content in place is a new file.
    RemoveRepeatedFiles(files);
    run.ConvertAll(files);
    const std::size_t linksReported = run.PrintLinkFindings();
    run.PrintSummary();
    if (run.Totals().Failed) return 1;
    return linksReported ? kExitLinksReported : 0;
}
