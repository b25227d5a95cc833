/*
 * Turns the command line into an Options value in two passes over one index: first the options, up
 * to the first argument that is none, then the files. What depends on several arguments together
 * is checked after both passes, so options may come in different orders without changing those
 * checks. The first mistake met ends the parsing with its message, and an empty string means
 * success. The usage texts at the end are fixed strings that the parser does not read.
 */
#include "batch/options.h"

namespace batch {
namespace {

// One row sets the prefix, suffix, escaping and extension together; --raw may still turn the
// escaping off afterwards.
struct Style {
  const char* option;
  const char* prefix;
  const char* suffix;
  Escaping escaping;
  const char* extension;
};

// The interactive program's styles, with their prefixes and suffixes.
constexpr Style kStyles[] = {
    {"-P", "Write('", "');", kEscapePascal, ".inc"},
    {"-PL", "WriteLn('", "');", kEscapePascal, ".inc"},
    {"-S", "Print \"", "\"", kEscapePpl, ".pps"},
    {"-SL", "Println \"", "\"", kEscapePpl, ".pps"},
    {"-SF", "FDput \"", "\"", kEscapePpl, ".pps"},
    {"-SFL", "FDputln \"", "\"", kEscapePpl, ".pps"},
};

// Counted in bytes, so a character that takes two bytes in UTF-8 uses two of the 255. A longer
// prefix or suffix is refused, not cut.
constexpr size_t kMaxString = 255;

// Changes only a to z, whatever the locale; bytes from 80h up pass through as they are.
std::string Upper(const std::string& s) {
  std::string upper = s;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  }
  return upper;
}

// Compares the whole argument, so -pl finds -PL and never the shorter -P. The result points into
// kStyles and stays valid; nullptr means the argument is no style.
const Style* FindStyle(const std::string& arg) {
  const std::string upper = Upper(arg);
  for (const Style& style : kStyles) {
    if (upper == style.option) return &style;
  }
  return nullptr;
}

// A lone - is no option, because it stands for a standard stream; an empty argument is none either
// and ends up among the files.
bool IsOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

}  // namespace

// Starts from a fresh Options, so nothing of an earlier call remains. After an error *options may
// be half filled.
std::string ParseOptions(const std::vector<std::string>& args, Options* options) {
  *options = Options();
  bool styled = false, user_style = false, rule_given = false, dashes = false;
  // Shared by both loops and by value(), which moves it onto the argument it hands out; the loop's
  // own i++ then steps past that argument.
  size_t i = 0;
  // The argument after an option that takes one, or nullptr.
  auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
  for (; i < args.size(); i++) {
    const std::string& arg = args[i];
    if (arg == "--") {
      dashes = true;
      // The break skips the loop's i++, so the -- is stepped over here and does not become a file.
      i++;
      break;
    }
    if (!IsOption(arg)) break;
    if (arg == "--help") {
      // Returns at once, before the checks for a style and a file, so --help needs neither. A
      // mistake further left is still reported first.
      options->action = Action::kHelp;
      return "";
    }
    if (arg == "--version") {
      options->action = Action::kVersion;
      return "";
    }
    const Style* style = FindStyle(arg);
    const bool user = Upper(arg) == "-U";
    if (style != nullptr || user) {
      // The same style given twice is refused too, unlike a repeated --dos.
      if (styled) return "give one style only";
      styled = true;
      if (style != nullptr) {
        options->prefix = style->prefix;
        options->suffix = style->suffix;
        options->escaping = style->escaping;
        options->extension = style->extension;
        continue;
      }
      user_style = true;
      // Both values are taken unseen, even when they look like options: -u -o -- - gives the
      // prefix -o, the suffix -- and the file -.
      const std::string* prefix = value();
      const std::string* suffix = value();
      // This covers a missing prefix as well: when value() finds nothing for the prefix, i has not
      // moved, so the second call finds nothing either.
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
        // Adds the dot when it is left out: bas becomes .bas, while .bas stays. An empty value
        // stays empty and gives outputs with no extension.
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
      // Repeating the same rule is harmless; only two different ones contradict each other.
      if (rule_given && options->rule != rule) return "give --dos or --unix, not both";
      rule_given = true;
      options->rule = rule;
      continue;
    }
    if (arg == "--raw") {
      options->raw = true;
      continue;
    }
    if (arg == "-v") {
      options->verbose = true;
      continue;
    }
    return "unknown option " + arg;
  }
  for (; i < args.size(); i++) {
    // The first -- among the files is dropped and lifts the ban on dashes: a -- -v gives the files
    // a and -v. Once dashes is set, a further -- is itself a file.
    if (!dashes && args[i] == "--") {
      dashes = true;
      continue;
    }
    if (!dashes && IsOption(args[i])) {
      return "options go before the files: " + args[i] + " (put -- before a file named so)";
    }
    options->files.push_back(args[i]);
  }
  if (!styled) return "no style given";
  // Decided only now so that --raw works both before and after the style, which sets its own
  // escaping when it is read.
  if (user_style || options->raw) options->escaping = kEscapeNone;
  if (options->files.empty()) return "no file given";
  if (options->output_given && options->files.size() > 1) return "-o takes one file only";
  // Counts each - among the files, since a second one would find the input already used up. A name
  // such as ./- is an ordinary file.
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
  // -U brings no extension of its own, so a named file would have no output name. With - as the
  // only input there is nothing to name, and -e with an empty value counts as given.
  if (user_style && named && !options->extension_given && !options->output_given) {
    return "-U needs -e EXT or -o OUT to name its output";
  }
  return "";
}

// Both usage texts are string literals: the caller must not free them, and each ends with its own
// line end.
const char* ShortUsage() {
  return "usage: lindra-batch STYLE [OPTION]... FILE...\n"
         "       lindra-batch -U PREFIX SUFFIX [OPTION]... FILE...\n"
         "STYLE: -P -PL (Pascal), -S -SL -SF -SFL (PPL); try lindra-batch --help\n";
}

const char* FullUsage() {
  return "usage: lindra-batch STYLE [OPTION]... FILE...\n"
         "       lindra-batch -U PREFIX SUFFIX [OPTION]... FILE...\n"
         "Converts each text FILE into statements that print its lines, in a file\n"
         "beside it: FILE.pps for the PPL styles, FILE.inc for the Pascal ones.\n"
         "\n"
         "Styles (any letter case):\n"
         "  -P    Write('...');      -S    Print \"...\"      -SF   FDput \"...\"\n"
         "  -PL   WriteLn('...');    -SL   Println \"...\"    -SFL  FDputln \"...\"\n"
         "  -U PREFIX SUFFIX         your own, never escaped (needs -e or -o)\n"
         "\n"
         "Options (before the files; -- ends them):\n"
         "  -e EXT     the outputs' extension instead of .pps or .inc\n"
         "  -o OUT     the output of the one FILE (- for standard output)\n"
         "  --raw      copy each line as it stands, as the interactive lindra does\n"
         "  --dos      only CR LF or a lone CR ends a line\n"
         "  --unix     LF or CR LF ends a line\n"
         "             (default: what the first line end of each file shows)\n"
         "  -v         one line a file on standard error\n"
         "  --help     this text\n"
         "  --version  the version\n"
         "\n"
         "FILE - is standard input; its output is standard output unless -o.\n"
         "PPL styles double each \"; Pascal styles double each ' and write control\n"
         "codes as #nn outside the quotes.  A line keeps its first 255 characters.\n"
         "Exit code: 0 when every file was converted, 1 for a usage error, else the\n"
         "DOS error number of the first failure (2, 3, 5, 101, ...).\n";
}

}  // namespace batch
