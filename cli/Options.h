// The command line of the converter.
#pragma once

#include <string>
#include <vector>

struct CliOptions {
    bool DryRun = false;
    bool Recursive = false;
    bool Diff = false;
    bool Quiet = false;
    bool Help = false;
    bool Version = false;
    bool CodePage932 = true;  // false: UTF-8 and single-byte code pages
    std::string BackupSuffix;  // not empty: each changed file's old content is kept as FILE + suffix
    bool Check = false;                     // look up each link's new name in its page's folder
    std::vector<std::string> CheckIgnored;  // name patterns the check leaves out
    std::size_t Jobs = 0;                   // pages converted at once; 0: one for each core, up to four
    std::vector<std::string> Paths;
    std::vector<std::size_t> PathArgs;  // where each of Paths stands among the arguments
};

// Parses the arguments after the program name. On a usage error returns false
// and sets `error`.
bool ParseCliOptions(const std::vector<std::string>& args, CliOptions& options, std::string& error);

// The suffix of --backup given without one: an extension no page has.
extern const char kDefaultBackupSuffix[];
// Exit status when --check reported a link (and no file failed).
constexpr int kExitLinksReported = 3;

extern const char kCliUsage[];
extern const char kCliVersion[];
