/*
 * Turns the argument list into one Options value and holds the two usage texts. ParseOptions walks
 * the arguments once from left to right, storing what each one sets, and stops at the first error
 * with its message. Checks that depend on the whole command line, such as a missing style or -o
 * with several files, wait until the walk is over, because the style, the options and the files
 * may come in any order. An empty return means success, and the caller then looks at action before
 * it uses the rest.
 */
#include "batch/options.h"

#include "runtime/styles.h"

namespace batch {
namespace {

constexpr size_t kMaxString = 255;

// The result points into s and is not ended by a NUL for the callee, so the length is passed along
// with it and s must outlive the call.
const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// A lone - is a file: standard input.
bool IsOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

}  // namespace

// After an error *options holds whatever was set up to that point, so it is of use only when the
// returned string is empty.
std::string ParseOptions(const std::vector<std::string>& args, Options* options) {
  *options = Options();
  // Kept past the loop because the style's extension is settled only once it is known whether -e
  // was given.
  const BuiltInStyle* style = nullptr;
  bool user_style = false, rule_given = false, dashes = false;
  // Shared with value() by reference: taking a value moves i onto it, and the loop's own step then
  // passes it, so a value is never read as an option.
  size_t i = 0;
  // The argument after an option that takes one, or nullptr.
  auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
  for (; i < args.size(); i++) {
    const std::string& arg = args[i];
    // The options and the files in any order, up to --; after it every
    // argument is a file.
    if (dashes || !IsOption(arg)) {
      options->files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      dashes = true;
      continue;
    }
    // Returns before the checks at the end, so help needs no style; an error in an earlier
    // argument still comes first.
    if (arg == "--help" || arg == "-h") {
      options->action = Action::kHelp;
      return "";
    }
    if (arg == "--version") {
      options->action = Action::kVersion;
      return "";
    }
    const BuiltInStyle* named = FindStyle(Bytes(arg), static_cast<uint32_t>(arg.size()));
    const bool user =
        MatchesOption(Bytes(arg), static_cast<uint32_t>(arg.size()), kUserStyleOption);
    if (named != nullptr || user) {
      // Naming the same style twice, as in -S -S, is refused as well.
      if (style != nullptr || user_style) return "give one style only";
      if (named != nullptr) {
        style = named;
        options->prefix = style->prefix;
        options->suffix = style->suffix;
        options->escaping = style->escaping;
        options->piece_prefix = style->piece;
        continue;
      }
      user_style = true;
      const std::string* prefix = value();
      const std::string* suffix = value();
      // Testing suffix covers both: value() leaves i alone when nothing follows, so a missing
      // prefix means a missing suffix too.
      if (suffix == nullptr) return "-U takes a prefix and a suffix";
      if (prefix->size() > kMaxString || suffix->size() > kMaxString) {
        return "the prefix and the suffix of -U are at most 255 bytes each";
      }
      options->prefix = *prefix;
      options->suffix = *suffix;
      continue;
    }
    if (arg == "-e" || arg == "-o") {
      const std::string* given = value();
      if (given == nullptr) return arg + " takes a value";
      if (arg == "-e") {
        if (options->extension_given) return "give -e once";
        options->extension_given = true;
        // "bas" becomes ".bas", ".x" stays as it is, and an empty value stays empty, which gives
        // outputs no extension.
        options->extension = given->empty() || (*given)[0] == '.' ? *given : "." + *given;
        if (options->extension.find_first_of("/\\") != std::string::npos) {
          return "the extension of -e holds no folder separator";
        }
      } else {
        if (options->output_given) return "give -o once";
        if (given->empty()) return "-o takes a file name";
        options->output_given = true;
        options->output = *given;
      }
      continue;
    }
    if (arg == "--dos" || arg == "--unix") {
      const LineRule rule = arg == "--dos" ? kLinesDos : kLinesUnix;
      // Repeating the same rule is harmless; only two different ones clash.
      if (rule_given && options->rule != rule) return "give --dos or --unix, not both";
      rule_given = true;
      options->rule = rule;
      continue;
    }
    if (arg == "--raw") {
      options->raw = true;
      continue;
    }
    if (arg == "--cut") {
      options->cut = true;
      continue;
    }
    if (arg == "--cp437" || arg == "--utf8") {
      const Recoding recoding = arg == "--cp437" ? kRecodeUtf8ToCp437 : kRecodeCp437ToUtf8;
      if (options->recoding != kRecodeNone && options->recoding != recoding) {
        return "give --cp437 or --utf8, not both";
      }
      options->recoding = recoding;
      continue;
    }
    if (arg == "-j" || arg == "--jobs") {
      const std::string* given = value();
      // The empty string needs its own test, since a search for a non-digit finds none in it. A
      // sign is no digit, so -1 is refused.
      if (given == nullptr || given->empty() ||
          given->find_first_not_of("0123456789") != std::string::npos) {
        return arg + " takes a number of jobs";
      }
      options->jobs = 0;
      for (const char digit : *given) {
        options->jobs = options->jobs * 10 + static_cast<unsigned>(digit - '0');
        // Checked after each digit so that a number of any length cannot overflow: at most 256 is
        // carried into the next step, which makes 2569 at most. For 257 the steps are 2, 25, 257,
        // and the last becomes 256.
        if (options->jobs > kMostJobs) {
          options->jobs = kMostJobs;
          break;
        }
      }
      continue;
    }
    if (arg == "-v") {
      options->verbose = true;
      continue;
    }
    return "unknown option " + arg;
  }
  if (style == nullptr && !user_style) return "no style given";
  // Done after the loop because a style sets its own escaping when it is read: in --raw -SFL the
  // style comes later and would undo it.
  if (user_style || options->raw) options->escaping = kEscapeNone;
  // -e wins over the style's extension, whichever came first.
  if (!options->extension_given && style != nullptr) options->extension = style->extension;
  // No file: standard input to standard output, as a filter.
  if (options->files.empty()) options->files.push_back(kStandardStream);
  // Counted after the default file was added, so -o with no file names the output of standard
  // input.
  if (options->output_given && options->files.size() > 1) return "-o takes one file only";
  int standard_inputs = 0;
  bool named = false;
  for (const std::string& file : options->files) {
    if (file == kStandardStream) {
      standard_inputs++;
    } else {
      named = true;
    }
  }
  if (standard_inputs > 1) return "standard input (-) can be read once only";
  // Standard input alone passes, as its output needs no name, but "- a" fails because of a. An
  // empty -e counts as given.
  if (user_style && named && !options->extension_given && !options->output_given) {
    return "-U needs -e EXT or -o OUT to name its output";
  }
  return "";
}

const char* ShortUsage() {
  return "usage: lindra-batch STYLE [OPTION]... [FILE]...\n"
         "       lindra-batch -U PREFIX SUFFIX [OPTION]... [FILE]...\n"
         "STYLE: -P -PL (Pascal), -S -SL -SF -SFL (PPL); try lindra-batch --help\n";
}

// The text is kept by hand: a change to the options, the styles or their extensions has to be
// repeated here.
const char* FullUsage() {
  return "usage: lindra-batch STYLE [OPTION]... [FILE]...\n"
         "       lindra-batch -U PREFIX SUFFIX [OPTION]... [FILE]...\n"
         "Converts each text FILE into statements that print its lines, in a file\n"
         "beside it that takes the style's extension in place of its own:\n"
         "notes.txt -> notes.pps for the PPL styles, notes.txt -> notes.inc for the\n"
         "Pascal ones.  With no FILE, or FILE -, reads standard input and writes\n"
         "standard output.\n"
         "\n"
         "Styles (any letter case):\n"
         "  -P    Write('...');      -S    Print \"...\"      -SF   FDput \"...\"\n"
         "  -PL   WriteLn('...');    -SL   Println \"...\"    -SFL  FDputln \"...\"\n"
         "  -U PREFIX SUFFIX         your own, never escaped (needs -e or -o)\n"
         "\n"
         "Options (before or after the files; after -- every argument is a FILE):\n"
         "  -e EXT     the outputs' extension instead of .pps or .inc\n"
         "  -o OUT     the output of the one FILE (- for standard output)\n"
         "  --raw      copy each line as it stands, as the interactive lindra does\n"
         "  --cut      keep a line's first 255 characters, as --raw and -U do\n"
         "             (else a longer line is several statements of 255 each)\n"
         "  --cp437    the input is UTF-8: write it in code page 437\n"
         "  --utf8     the input is code page 437: write it in UTF-8\n"
         "  --dos      only CR LF or a lone CR ends a line\n"
         "  --unix     LF or CR LF ends a line\n"
         "             (default: what the first line end of each file shows)\n"
         "  -v         one line a file on standard error\n"
         "  -j N       up to N files at once, also --jobs N (0: one a processor)\n"
         "  -h, --help this text\n"
         "  --version  the version\n"
         "\n"
         "The output of - is standard output unless -o names another.\n"
         "PPL styles double each \"; Pascal styles double each ' and write control\n"
         "codes as #nn outside the quotes.  A character that --cp437 cannot write\n"
         "fails its file.\n"
         "Exit code: 0 when every file was converted, 1 for a usage error, else the\n"
         "DOS error number of the first failure (2, 3, 5, 13 for a character that\n"
         "--cp437 cannot write, 101, ...).\n";
}

}  // namespace batch
