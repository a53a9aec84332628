/*
 * Turns the words of a kelmar-mag command line into a MagtoolCommandLine, and holds the usage and
 * help texts. ParseMagtoolCommandLine picks a parser by the first word and hands it the whole
 * list, so a command's own words start at index 1. The parsers sort options from operands, and all
 * but pad's let OperandsProblem judge the operand count before they read operands by index. A
 * fault found on the way comes back as a line with `error` filled in, and the first one found is
 * the one reported.
 */
#include "magtool/MagtoolCommandLine.h"

#include <charconv>
#include <utility>

#include "magtool/VisitRecording.h"
#include "platform/headless/KeyScript.h"
#include "process/QuotedBytes.h"

namespace kelmar {

namespace {

using Action = MagtoolCommandLine::Action;
using Arguments = std::vector<std::string>;

// Quoted by both errors of ParseMagtoolCommandLine, so it has to name the same commands as the
// comparisons there.
constexpr const char* kCommands = "pack, unpack, check, import, export, pad or record";

MagtoolCommandLine Parsed(Action action) {
  MagtoolCommandLine line;
  line.action = action;
  return line;
}

// Starts from a fresh line, so nothing parsed so far is kept and `action` is not the command's. A
// caller has to look at `error` before it acts on the line.
MagtoolCommandLine UsageError(std::string error) {
  MagtoolCommandLine line;
  line.error = std::move(error);
  return line;
}

// The word after the option at `i`, which `i` then points to; false when
// the option ends the line.
bool TakeValue(const Arguments& arguments, std::size_t& i, std::string& value) {
  // The next word is taken whatever it looks like: in "pack --depfile --force", "--force" becomes
  // the depfile's name. Callers pass an `i` that is inside the list, so comparing for equality is
  // enough.
  if (i + 1 == arguments.size()) return false;
  value = arguments[++i];
  return true;
}

// Joins the names from index `from` on: MANIFEST and OUT.dat give "MANIFEST and OUT.dat" from 0,
// and "OUT.dat" from 1.
std::string Listed(const std::vector<std::string>& names, std::size_t from) {
  std::string list;
  for (std::size_t i = from; i < names.size(); ++i) list += (i == from ? "" : " and ") + names[i];
  return list;
}

// What is wrong with a command's files, `operands`, against the `names` it
// takes; "" when they fit. A name that starts with "-" is taken as a file
// when the count fits, and blamed as an option when it does not.
std::string OperandsProblem(const std::string& command, const Arguments& operands,
                            const std::vector<std::string>& names) {
  if (operands.size() == names.size()) return "";
  for (const std::string& operand : operands) {
    // A lone "-" is not blamed as an option, hence the test for more than one character.
    if (operand.size() > 1 && operand[0] == '-') return command + " has no option " + QuoteBytes(operand);
  }
  // Operands fill the names from the left, so the missing ones start at operands.size(): "pack
  // a.list" has one of two and gets "pack needs OUT.dat".
  if (operands.size() < names.size()) return command + " needs " + Listed(names, operands.size());
  // Only a surplus gets this far, so operands[names.size()] exists and is the first word too many.
  return command + " takes " + Listed(names, 0) + ", not also " + QuoteBytes(operands[names.size()]);
}

MagtoolCommandLine ParsePack(const Arguments& arguments) {
  MagtoolCommandLine line = Parsed(Action::kPack);
  Arguments operands;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    // Help wins over any fault later in the line, but not as an option's value: after --depfile,
    // TakeValue has already stepped over the word.
    if (arguments[i] == "--help") return Parsed(Action::kHelp);
    if (arguments[i] == "--force") {
      line.force = true;
    } else if (arguments[i] != "--depfile") {
      // Every word but --depfile ends here, unknown options included, which leaves the last branch
      // to --depfile alone. "pack a b --x" then has three operands for two names, and
      // OperandsProblem blames "--x".
      operands.push_back(arguments[i]);
    } else if (!TakeValue(arguments, i, line.depfile)) {
      return UsageError("--depfile needs a FILE");
    }
  }
  if (std::string problem = OperandsProblem("pack", operands, {"MANIFEST", "OUT.dat"}); !problem.empty()) {
    return UsageError(problem);
  }
  line.input = operands[0];
  line.output = operands[1];
  return line;
}

MagtoolCommandLine ParseUnpack(const Arguments& arguments) {
  // The words are taken as they are, with no look for options. The +1 relies on the command word
  // being there, which ParseMagtoolCommandLine makes sure of.
  const Arguments operands(arguments.begin() + 1, arguments.end());
  if (std::string problem = OperandsProblem("unpack", operands, {"IN.dat", "DIR"}); !problem.empty()) {
    return UsageError(problem);
  }
  MagtoolCommandLine line = Parsed(Action::kUnpack);
  line.input = operands[0];
  line.output = operands[1];
  return line;
}

// --quiet is taken only before the file: "check --quiet" checks a file of
// that name.
MagtoolCommandLine ParseCheck(const Arguments& arguments) {
  MagtoolCommandLine line = Parsed(Action::kCheck);
  // The size counts the command word too: "check --quiet" has 2 and checks a file of that name,
  // while "check --quiet a.dat" has 3 and takes the word as the option.
  line.quiet = arguments.size() > 2 && arguments[1] == "--quiet";
  const Arguments operands(arguments.begin() + (line.quiet ? 2 : 1), arguments.end());
  // Without this test, "check a.dat --quiet" would be told by OperandsProblem that check has no
  // option "--quiet", though only its place is wrong.
  if (operands.size() == 2 && operands[1] == "--quiet") return UsageError("check takes --quiet before FILE");
  if (std::string problem = OperandsProblem("check", operands, {"FILE"}); !problem.empty()) return UsageError(problem);
  line.input = operands[0];
  return line;
}

MagtoolCommandLine ParseImport(const Arguments& arguments) {
  MagtoolCommandLine line = Parsed(Action::kImport);
  Arguments operands;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "--strict") {
      line.strict = true;
    } else if (arguments[i] == "--screen") {
      line.screen = true;
    } else if (arguments[i] == "--manifest") {
      // An empty MANIFEST is refused like a missing one; TakeValue alone would let it through.
      if (!TakeValue(arguments, i, line.manifest) || line.manifest.empty()) {
        return UsageError("--manifest needs the MANIFEST that the entry is for");
      }
    } else if (arguments[i] != "-o") {
      operands.push_back(arguments[i]);
    } else if (!TakeValue(arguments, i, line.output)) {
      // Any word will do as the value, and "-" is stored as it stands: its meaning of standard
      // output is left to whoever uses `output`.
      return UsageError("-o needs a SOURCE.txt, or - for standard output");
    }
  }
  if (std::string problem = OperandsProblem("import", operands, {"ART"}); !problem.empty()) return UsageError(problem);
  line.input = operands[0];
  return line;
}

// pad has no options: every word but --help is a SOURCE.
MagtoolCommandLine ParsePad(const Arguments& arguments) {
  MagtoolCommandLine line = Parsed(Action::kPad);
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "--help") return Parsed(Action::kHelp);
    line.sources.push_back(arguments[i]);
  }
  // OperandsProblem wants an exact count, while pad takes one source or more, so the count is
  // judged here.
  if (line.sources.empty()) return UsageError("pad needs a SOURCE: a manifest or a section source");
  return line;
}

// The loop only collects, and the judging waits until the whole line is read. --all changes how
// many operands are wanted and may come after them, as in "export a.dat --all --to FORMAT -o DIR".
MagtoolCommandLine ParseExport(const Arguments& arguments) {
  MagtoolCommandLine line = Parsed(Action::kExport);
  // `to` is kept apart from `format` so that an empty FORMAT is looked up and refused like any
  // other word, and not reported as a missing --to.
  bool all = false, to = false;
  std::string format;
  Arguments operands;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (word == "--to") {
      if (!TakeValue(arguments, i, format)) return UsageError("--to needs a FORMAT: " + ExportFormatNames());
      to = true;
    } else if (word == "-o") {
      if (!TakeValue(arguments, i, line.output)) return UsageError("-o needs a FILE, or with --all a DIR");
    } else if (word == "--page") {
      line.page = true;
    } else if (word == "--crt") {
      line.crt = true;
    } else if (word == "--all") {
      all = true;
    } else {
      operands.push_back(word);
    }
  }
  // With --all a marker is one operand too many: "export --all a.dat =Cover=" has two for one
  // name, and the error shows "=Cover=" as the surplus.
  const std::vector<std::string> names =
      all ? std::vector<std::string>{"MAGAZINE"} : std::vector<std::string>{"MAGAZINE", "MARKER"};
  // Carries --all into the message, because the operands it lists hold for that form only.
  const std::string command = all ? "export --all" : "export";
  if (std::string problem = OperandsProblem(command, operands, names); !problem.empty()) return UsageError(problem);
  if (!to) return UsageError("export needs --to FORMAT: " + ExportFormatNames());
  line.format = FindExportFormat(format);
  if (!line.format) return UsageError("--to takes " + ExportFormatNames() + ", not " + QuoteBytes(format));
  line.input = operands[0];
  if (!all) {
    // operands[1] exists only in this branch: with --all the check above let a single operand
    // through.
    line.marker = operands[1];
  } else if (line.output.empty()) {
    // Standard output cannot stand in for a directory of files, so --all has no default. An empty
    // word after -o counts as none.
    return UsageError("export --all needs -o DIR");
  } else {
    // Set last, so the rest of the parser fills in the same fields for both forms.
    line.action = Action::kExportAll;
  }
  return line;
}

// Unix seconds, as SOURCE_DATE_EPOCH gives them: digits only.
std::optional<std::int64_t> UnixSeconds(const std::string& text) {
  std::int64_t seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // from_chars accepts a minus sign, so that is refused by hand; it takes no "+" or leading space
  // itself. It also stops quietly at the first character that is no digit: "17x" gives 17 with
  // `end` at the "x", which is why `end` must be the end of the text. A number too large for 64
  // bits comes back as an error.
  if (text.empty() || text[0] == '-' || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return seconds;
}

MagtoolCommandLine ParseRecord(const Arguments& arguments) {
  MagtoolCommandLine line = Parsed(Action::kRecord);
  Arguments operands;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    // Bound to the option's own word, so it stays the option when TakeValue moves `i` on to the
    // value.
    const std::string& word = arguments[i];
    std::string value;
    if (word == "--keys") {
      if (!TakeValue(arguments, i, line.keys)) return UsageError("--keys needs the KEYS, as in \"3s Enter Down\"");
    } else if (word == "--show") {
      // An empty MARKER is refused here, so `marker` is never empty after a --show that was
      // accepted.
      if (!TakeValue(arguments, i, line.marker) || line.marker.empty()) {
        return UsageError("--show needs the MARKER of a section, as in =Cover=");
      }
    } else if (word == "--time") {
      if (!TakeValue(arguments, i, value)) return UsageError("--time needs the start in Unix seconds");
      line.time = UnixSeconds(value);
      // Tests whether there is a value, not what it is, so a start of 0 is accepted. `value` still
      // holds the word as typed for the message.
      if (!line.time) return UsageError("--time takes the start in Unix seconds, as in 1700000000, not " + QuoteBytes(value));
    } else if (word == "-o") {
      if (!TakeValue(arguments, i, line.output)) return UsageError("-o needs a FILE.cast or a FILE.gif");
    } else if (word == "--crt") {
      line.crt = true;
    } else if (word == "--loop") {
      line.loop = true;
    } else {
      operands.push_back(word);
    }
  }
  if (std::string problem = OperandsProblem("record", operands, {"MAGAZINE"}); !problem.empty()) {
    return UsageError(problem);
  }
  line.input = operands[0];
  // The form is read from the output's name, so record has to be given -o, where import and export
  // can do without. An empty name and an unsuitable one both give no form and are told apart only
  // for the message.
  const std::optional<RecordingForm> form = RecordingFormOf(line.output);
  if (!form) {
    return UsageError(line.output.empty() ? "record needs -o FILE.cast or -o FILE.gif"
                                          : "record writes a FILE.cast or a FILE.gif, not " + QuoteBytes(line.output));
  }
  // Can be judged only after the loop, since -o may come after --crt or --loop. When both are
  // given for a .cast, the message names --crt.
  if (*form == RecordingForm::kCast && (line.crt || line.loop)) {
    return UsageError(std::string(line.crt ? "--crt" : "--loop") + " is for a GIF; a .cast is the terminal's");
  }
  try {
    // Parsed only to find faults; the result is dropped and `keys` stays as text for whoever runs
    // the recording. This way a mistyped key is a usage error, reported before any recording
    // starts.
    ParseKeyScript(line.keys);
  } catch (const KeyScriptError& error) {
    return UsageError(std::string("--keys ") + error.what());
  }
  return line;
}

}  // namespace

MagtoolCommandLine ParseMagtoolCommandLine(const Arguments& arguments) {
  // Has to come first: arguments[0] below, and the index 1 that the parsers start from, need at
  // least one word.
  if (arguments.empty()) return UsageError("a command is needed: " + std::string(kCommands));
  const std::string& command = arguments[0];
  // "-h" is known only here, in the command's place; pack and pad look for "--help" among their
  // own words as well.
  if (command == "--help" || command == "-h") return Parsed(Action::kHelp);
  if (command == "pack") return ParsePack(arguments);
  if (command == "unpack") return ParseUnpack(arguments);
  if (command == "check") return ParseCheck(arguments);
  if (command == "import") return ParseImport(arguments);
  if (command == "export") return ParseExport(arguments);
  if (command == "pad") return ParsePad(arguments);
  if (command == "record") return ParseRecord(arguments);
  return UsageError("no command " + QuoteBytes(command) + ": " + kCommands);
}

// Also the head of MagtoolHelpText, so a new option goes into this list and into the command's
// paragraph there.
std::string MagtoolUsage() {
  return "Usage: kelmar-mag pack [--depfile FILE] [--force] MANIFEST OUT.dat\n"
         "       kelmar-mag unpack IN.dat DIR\n"
         "       kelmar-mag check [--quiet] FILE\n"
         "       kelmar-mag import [--strict] [--screen] [--manifest MANIFEST] ART\n"
         "                         [-o SOURCE.txt]\n"
         "       kelmar-mag pad SOURCE...\n"
         "       kelmar-mag export MAGAZINE MARKER --to FORMAT [--page] [--crt] [-o FILE]\n"
         "       kelmar-mag export MAGAZINE --all --to FORMAT -o DIR\n"
         "       kelmar-mag record MAGAZINE [--keys KEYS] [--show MARKER] [--time SECONDS]\n"
         "                         [--crt] [--loop] -o FILE.cast|FILE.gif\n"
         "       kelmar-mag -h | --help\n";
}

std::string MagtoolHelpText() {
  std::string formats;
  for (const ExportFormat& format : ExportFormats()) {
    // Pads each name to 6 characters, so the descriptions line up: a name of 3 gets 3 spaces. No
    // name may be longer than 6, because the count is unsigned: 6 - 7 would wrap round to a huge
    // number and std::string would throw.
    formats += "          " + std::string(format.name) + std::string(6 - format.name.size(), ' ') +
               std::string(format.what) + "\n";
  }
  // `formats` goes in under export's paragraph with a line break after each entry, so a format
  // added to ExportFormats shows up in the help without a change to this text.
  return MagtoolUsage() +
         "\n"
         "pack    builds the magazine file OUT.dat (code page 437, CR LF) from MANIFEST\n"
         "        and the section sources it names (UTF-8, LF), relative to MANIFEST.\n"
         "        It checks them as check does and writes what it finds; an error\n"
         "        stops it unless --force. --depfile writes the files read as a make\n"
         "        rule, for the build.\n"
         "unpack  writes DIR/sections.list and DIR/sections/*.txt for any magazine\n"
         "        file; packing them gives the same bytes back.\n"
         "check   finds every fault of a magazine file or a manifest and its sources:\n"
         "        colour codes the reader reads otherwise, lines too wide or too long,\n"
         "        bytes that act instead of showing, sections missing, doubled, unended\n"
         "        or never shown, art screens over 24 rows, a malformed =Contents=,\n"
         "        article lines that leave old text behind when the pager moves.\n"
         "        Each as file:line:column on standard error (--quiet: none); the\n"
         "        status is 1 for any error, 0 with warnings only.\n"
         "import  turns ANSI art (.ans, .txt: SGR colours, 256 and 24-bit ones too, and\n"
         "        cursor moves) or PCBoard art (.pcb: @X codes) into a section source,\n"
         "        its rows padded to column 79 for an article (--screen: not, for the\n"
         "        cover, the menu's background or the goodbye screen). Colours the\n"
         "        reader lacks become the nearest it has, with a warning; backgrounds\n"
         "        8-F are refused with --strict. Standard error gets the manifest\n"
         "        entry, relative to --manifest MANIFEST or else the current directory,\n"
         "        the SAUCE record above it as a comment.\n"
         "export  writes a section as the reader shows it from its top, in FORMAT:\n" +
         formats +
         "        --page: the pager's first page, 80x25; --crt: the 4:3 shape (png).\n"
         "        --all: every section, each named after its marker, into DIR.\n"
         "pad     pads the lines of article sources in place to column 79, so that\n"
         "        none leaves old text behind in the pager; a manifest pads every\n"
         "        article it lists, not the cover, menu background, goodbye screen\n"
         "        or contents. All files are written, or none.\n"
         "record  runs the reader on MAGAZINE with KEYS typed, on a clock of its own, so\n"
         "        that it takes a moment and gives the same file every time; writes\n"
         "        the visit as an asciicast (.cast: asciinema's format, true colour)\n"
         "        or a GIF of the VGA's picture (.gif: 720x400, --crt 720x540; once,\n"
         "        --loop again and again). KEYS: Enter Esc Up Down Left Right PgUp\n"
         "        PgDn Home End Space or a character, each typed when the reader waits\n"
         "        for a key, one second after the last unless a pause (2s, 500ms)\n"
         "        says otherwise. The visit ends when the reader does, or where the\n"
         "        keys run out first (a line says so). --show: that section only, as\n"
         "        kelmar --show shows it. --time: the start written in the file,\n"
         "        else now.\n"
         "Without -o, or with -o -, the output goes to standard output. An output\n"
         "replaces a regular file, is written through a FIFO or a device such as\n"
         "/dev/null, and refuses anything else and any file the command reads.\n"
         "\n"
         "Exit status: 0 when done (for check: no errors), 1 for a fault in a file\n"
         "or an error check found, 64 for a usage error.\n";
}

}  // namespace kelmar
