/*
 * Turns the arguments of a run into a CliOptions, or into one line of error text when they can't
 * be used. ParseCliOptions walks the arguments once from left to right and sets fields as it meets
 * the options; values with rules of their own go through a Set helper, which stores a value only
 * after it has passed. Checks that need the whole command line come after the walk. The usage and
 * version texts are constants beside it, and nothing here prints them.
 */
#include "cli/Options.h"

#include "cli/FileWalk.h"

// Some facts are written out by hand here that the code holds elsewhere: the suffix in
// kDefaultBackupSuffix, the status in kExitLinksReported and the option names ParseCliOptions
// compares. A change to one of them needs the same change in this text.
const char kCliUsage[] =
    "Usage: hrefmend [OPTION]... PATH...\n"
    "Rewrites the links of HTML files in place so that every link names a bare file:\n"
    "the double-quoted URL after the first HREF=, IMG SRC= and BACKGROUND= of each\n"
    "line (letter case ignored) is cut down to the text after its last \"/\".\n"
    "\n"
    "A file given as PATH is converted whatever its extension. A folder given as PATH\n"
    "has its files ending in .html, .htm or .shtml converted (letter case ignored).\n"
    "A file in which a link changed is written back with CR LF after every line;\n"
    "other files are not touched. The new content is written beside the old one and\n"
    "only then takes its place, so a failure never leaves a file cut short.\n"
    "\n"
    "  -n, --dry-run        report what would change; write nothing\n"
    "  -r, --recursive      also convert the files of sub-folders of folder PATHs\n"
    "      --diff           print each changed line before and after\n"
    "      --backup[=SUFFIX]\n"
    "                       keep each changed file's old content beside it, named\n"
    "                       as the file + SUFFIX (default .hrefmend-old); a file\n"
    "                       whose backup exists already is left as it is\n"
    "  -q, --quiet          print failures (and --check's findings) and nothing else\n"
    "      --codepage CP    how text is read when searching for the keywords:\n"
    "                       932 (default; Japanese double-byte text, Shift_JIS) or\n"
    "                       utf-8 (UTF-8 and single-byte code pages)\n"
    "      --check          look up each link as the bare name it becomes, in its\n"
    "                       page's folder, and report as PATH:LINE: message a name\n"
    "                       no file there has, one that differs in letter case,\n"
    "                       two links of a page that become one name, and a link\n"
    "                       that becomes empty (with -n: what would be so)\n"
    "      --ignore PATTERN with --check, leave names matching PATTERN out\n"
    "                       (* any text, ? one character, letter case ignored)\n"
    "  -j, --jobs N         convert N pages at a time (default: one for each core,\n"
    "                       up to 4; 1 with --diff); the output is the same\n"
    "  -h, --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "Exit status: 0 when every file was handled, 1 when a file failed (the others\n"
    "are still converted), 2 on a usage error, 3 when --check reported a link and\n"
    "no file failed.\n";

// Plain --backup stores this without going through SetBackupSuffix, so it has to meet the rules
// there by itself: not empty, no separator, no page's extension.
const char kDefaultBackupSuffix[] = ".hrefmend-old";

// HREFMEND_VERSION has to be a macro for a string literal, since the compiler joins it to the
// literals on both sides.
const char kCliVersion[] = "hrefmend " HREFMEND_VERSION "\n";

namespace {

// The spellings are compared exactly, letter case included: cp932 is taken, CP932 is refused. A
// refused value leaves options as it was.
bool SetCodePage(const std::string& value, CliOptions& options, std::string& error)
{
    if (value == "932" || value == "cp932" || value == "shift_jis") {
        options.CodePage932 = true;
        return true;
    }
    if (value == "utf-8" || value == "utf8" || value == "UTF-8" || value == "65001") {
        options.CodePage932 = false;
        return true;
    }
    error = "unknown code page '" + value + "' (use 932 or utf-8)";
    return false;
}

// A suffix that names a file beside the page: not empty, and no path of its own.
bool SetBackupSuffix(const std::string& value, CliOptions& options, std::string& error)
{
#ifdef _WIN32
    // Windows takes both slashes as separators and gives the colon a meaning of its own in paths,
    // so all three are refused.
    const char* const separators = "/\\:";
#else
    const char* const separators = "/";
#endif
    if (value.empty() || value.find_first_of(separators) != std::string::npos) {
        error = "--backup=SUFFIX needs a suffix for a file name, not '" + value + "'";
        return false;
    }
    // A later run over the folder would take such a backup for a page and convert it.
    if (HasHtmlExtension("x" + value)) {
        // The x in the test stands for a page's name: the suffix .htm is tried as x.htm, the
        // ending a backup would get.
        error = "--backup=" + value + " would give backups a page's extension";
        return false;
    }
    options.BackupSuffix = value;
    return true;
}

// A count of pages converted at once: a whole number from 1 to kMostJobs.
bool SetJobs(const std::string& value, CliOptions& options, std::string& error)
{
    constexpr std::size_t kMostJobs = 64;
    std::size_t jobs = 0;
    // Three characters leave room for a leading zero: 008 gives 8, while 0064 is refused for its
    // length alone.
    bool digits = !value.empty() && value.size() <= 3;
    // The loop may run on past a bad character or over a long value: jobs is unsigned, so it wraps
    // without undefined behaviour, and digits is false by then, so the sum is never used.
    for (const char c : value) {
        if (c < '0' || c > '9') digits = false;
        jobs = jobs * 10 + static_cast<std::size_t>(c - '0');
    }
    // 0 is refused because a Jobs of 0 means that no count was given.
    if (!digits || jobs < 1 || jobs > kMostJobs) {
        error = "--jobs needs a number of pages from 1 to " + std::to_string(kMostJobs) + ", not '" + value + "'";
        return false;
    }
    options.Jobs = jobs;
    return true;
}

}  // namespace

// Fields are set during the walk and not reset first, so options should come in with its defaults,
// and after a false return it may hold part of the command line.
bool ParseCliOptions(const std::vector<std::string>& args, CliOptions& options, std::string& error)
{
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The empty test has to come before arg[0] is looked at. An empty argument and a lone dash
        // count as paths, and so does everything after --, even -n.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            options.Paths.push_back(arg);
            // Pushed together with the path, so both vectors keep the same length and order: for
            // -n a.html b.html this holds 1, 2.
            options.PathArgs.push_back(i);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-n" || arg == "--dry-run") {
            options.DryRun = true;
        } else if (arg == "-r" || arg == "--recursive") {
            options.Recursive = true;
        } else if (arg == "--diff") {
            options.Diff = true;
        } else if (arg == "-q" || arg == "--quiet") {
            options.Quiet = true;
        } else if (arg == "-h" || arg == "--help") {
            options.Help = true;
        } else if (arg == "--version") {
            options.Version = true;
        } else if (arg == "--codepage") {
            if (i + 1 >= args.size()) {
                error = "--codepage needs a value (932 or utf-8)";
                return false;
            }
            // The next argument is used up as the value whatever it looks like, so --codepage -n
            // fails on the code page -n and does not set DryRun.
            if (!SetCodePage(args[++i], options, error)) return false;
        } else if (arg.rfind("--codepage=", 0) == 0) {
            // rfind from position 0 can match only at the start, which makes it a prefix test; 11
            // is the length of the prefix cut off.
            if (!SetCodePage(arg.substr(11), options, error)) return false;
        } else if (arg == "--backup") {
            // The suffix is optional, so the next argument is not taken for it: in --backup .old
            // the .old is a path.
            options.BackupSuffix = kDefaultBackupSuffix;
        } else if (arg.rfind("--backup=", 0) == 0) {
            if (!SetBackupSuffix(arg.substr(9), options, error)) return false;
        } else if (arg == "--check") {
            options.Check = true;
        } else if (arg == "--ignore") {
            if (i + 1 >= args.size()) {
                error = "--ignore needs a name pattern";
                return false;
            }
            // Patterns add up over repeated options, where a repeated --jobs, --codepage or
            // --backup replaces the value before.
            options.CheckIgnored.push_back(args[++i]);
        } else if (arg.rfind("--ignore=", 0) == 0) {
            options.CheckIgnored.push_back(arg.substr(9));
        } else if (arg == "-j" || arg == "--jobs") {
            if (i + 1 >= args.size()) {
                error = arg + " needs a number of pages";
                return false;
            }
            if (!SetJobs(args[++i], options, error)) return false;
        } else if (arg.rfind("--jobs=", 0) == 0) {
            if (!SetJobs(arg.substr(7), options, error)) return false;
        } else if (arg.rfind("-j", 0) == 0) {
            // Tested after the exact -j and before the run-together options, so -j4 gives 4 here
            // and -jn fails as a bad number.
            if (!SetJobs(arg.substr(2), options, error)) return false;
        } else if (arg.size() > 2 && arg[1] != '-') {
            // Short options run together: -nr.
            for (std::size_t j = 1; j < arg.size(); ++j) {
                // A letter that needs a value can't stand in such a run: -nj4 sets DryRun and then
                // stops at j as unknown.
                switch (arg[j]) {
                case 'n': options.DryRun = true; break;
                case 'r': options.Recursive = true; break;
                case 'q': options.Quiet = true; break;
                case 'h': options.Help = true; break;
                default: error = std::string("unknown option '-") + arg[j] + "'"; return false;
                }
            }
        } else {
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    // Checked after the walk so that --ignore may stand before --check.
    if (!options.CheckIgnored.empty() && !options.Check) {
        error = "--ignore is for --check";
        return false;
    }
    if (!options.Help && !options.Version && options.Paths.empty()) {
        error = "no PATH given";
        return false;
    }
    return true;
}
