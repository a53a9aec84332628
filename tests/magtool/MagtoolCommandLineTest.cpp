/*
 * Checks how kelmar-mag's arguments are parsed, without running the program. Each argument list
 * goes through ParseMagtoolCommandLine, and Described flattens the result into one line, so that
 * one string comparison covers the command, the fields it set and the error. A second test holds
 * the table of export formats, the parser, the lookup by name and the help text to one another.
 * File names such as m.list and k.dat are only words here: the tests create no such files.
 */
#include "magtool/MagtoolCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelmar {
namespace {

// A parse as one line: the command and every field it set, or the error.
std::string Described(const MagtoolCommandLine& line) {
  using Action = MagtoolCommandLine::Action;
  // Returning here drops whatever fields were filled before the fault, so an expected error pins
  // down the message and nothing else.
  if (line.action == Action::kUsageError) return "error: " + line.error;
  // Indexed by the enumerator's value, so the names must stand in the order in which Action
  // declares its commands; a command added in the middle there needs its name at the same place
  // here. kUsageError has no name in the array and must have returned before the lookup.
  // "export-all" is what export with --all parses to.
  const char* const names[] = {"help", "pack", "unpack", "check", "import", "export", "export-all", "pad", "record"};
  std::string text = names[static_cast<int>(line.action)];
  // An empty value is left out, so a field set to "" reads the same as one that was never set.
  const auto add = [&](const char* name, const std::string& value) {
    if (!value.empty()) text += std::string(" ") + name + "=" + value;
  };
  // The order of the fields is fixed here, not by the arguments: --depfile before or after the two
  // files gives the same "in= out= depfile=" line.
  add("in", line.input);
  add("out", line.output);
  add("depfile", line.depfile);
  add("marker", line.marker);
  add("manifest", line.manifest);
  // One "source=" for each file in the order held, so a lost, doubled or reordered SOURCE of pad
  // changes the line.
  for (const std::string& source : line.sources) add("source", source);
  // Null when no format was chosen, so it is tested before its name is read.
  if (line.format) add("to", std::string(line.format->name));
  add("keys", line.keys);
  // Tests whether a time is there, not its value: "--time 0" must show as "time=0", apart from no
  // --time at all.
  if (line.time) add("time", std::to_string(*line.time));
  // The first element spells out std::pair because the list's type is deduced from it; the bare
  // braces after it could not supply one. Expected lines name the flags in this order, whatever
  // the order of the arguments: "crt loop", never "loop crt".
  for (const auto& [set, name] : {std::pair{line.quiet, " quiet"}, {line.strict, " strict"}, {line.page, " page"},
                                  {line.crt, " crt"}, {line.screen, " screen"}, {line.force, " force"},
                                  {line.loop, " loop"}}) {
    if (set) text += name;
  }
  // A message left behind by a parse that otherwise succeeded shows up here and fails the
  // comparison, since no expected line has this ending.
  if (!line.error.empty()) text += " and an error: " + line.error;
  return text;
}

// The number of words decides what an unknown option is. "pack --frob o.dat" has the two words
// that pack wants, so --frob is the manifest; "pack --frob m.list o.dat" has one too many, so
// --frob is refused as an option. unpack takes even --help as a file when two words are given,
// while pack and pad answer it with the help. A repeated --to keeps the last format, and record
// accepts .GIF as well as .gif but not a bare ".cast".
TEST(MagtoolCommandLine, TakesEachCommandWithItsOptionsAndRefusesTheRestSayingWhy) {
  const struct {
    // The words after the program's own name, so the first is the command and an empty list is a
    // bare "kelmar-mag".
    std::vector<std::string> arguments;
    // The line that Described must give, compared whole: a field set by mistake fails the case as
    // surely as a missing one.
    std::string parsed;
  } cases[] = {
      {{}, "error: a command is needed: pack, unpack, check, import, export, pad or record"},
      {{"--help"}, "help"},
      {{"-h", "pack"}, "help"},
      {{"frob"}, "error: no command \"frob\": pack, unpack, check, import, export, pad or record"},
      {{"-"}, "error: no command \"-\": pack, unpack, check, import, export, pad or record"},
      // An argument's bytes are quoted, never passed to the terminal raw.
      {{"\x1B]0;x\x07"}, "error: no command \"\\x1B]0;x\\x07\": pack, unpack, check, import, export, pad or record"},

      {{"pack", "m.list", "o.dat"}, "pack in=m.list out=o.dat"},
      {{"pack", "--depfile", "o.d", "m.list", "o.dat"}, "pack in=m.list out=o.dat depfile=o.d"},
      {{"pack", "m.list", "o.dat", "--depfile", "o.d"}, "pack in=m.list out=o.dat depfile=o.d"},
      {{"pack", "m.list", "--help"}, "help"},
      {{"pack"}, "error: pack needs MANIFEST and OUT.dat"},
      {{"pack", "m.list"}, "error: pack needs OUT.dat"},
      {{"pack", "m.list", "o.dat", "x"}, "error: pack takes MANIFEST and OUT.dat, not also \"x\""},
      {{"pack", "m.list", "--depfile"}, "error: --depfile needs a FILE"},
      {{"pack", "--force", "m.list", "o.dat"}, "pack in=m.list out=o.dat force"},
      {{"pack", "--frob", "m.list", "o.dat"}, "error: pack has no option \"--frob\""},
      // A word that is no option is a file while the count fits: "-",
      // "--" and anything else that starts with "-".
      {{"pack", "--frob", "o.dat"}, "pack in=--frob out=o.dat"},
      {{"pack", "-", "o.dat"}, "pack in=- out=o.dat"},
      {{"pack", "--", "m.list", "o.dat"}, "error: pack has no option \"--\""},

      {{"unpack", "in.dat", "dir"}, "unpack in=in.dat out=dir"},
      {{"unpack", "in.dat"}, "error: unpack needs DIR"},
      {{"unpack", "in.dat", "dir", "x"}, "error: unpack takes IN.dat and DIR, not also \"x\""},
      {{"unpack", "--help", "dir"}, "unpack in=--help out=dir"},
      {{"unpack", "--", "-"}, "unpack in=-- out=-"},

      {{"check", "k.dat"}, "check in=k.dat"},
      {{"check", "--quiet", "sections.list"}, "check in=sections.list quiet"},
      {{"check", "k.dat", "--quiet"}, "error: check takes --quiet before FILE"},
      {{"check", "--quiet"}, "check in=--quiet"},
      {{"check"}, "error: check needs FILE"},
      {{"check", "a.dat", "b.dat"}, "error: check takes FILE, not also \"b.dat\""},
      {{"check", "--frob", "k.dat"}, "error: check has no option \"--frob\""},

      {{"import", "art.ans"}, "import in=art.ans"},
      {{"import", "--strict", "art.pcb", "-o", "art.txt"}, "import in=art.pcb out=art.txt strict"},
      {{"import", "-o", "-", "art.ans"}, "import in=art.ans out=-"},
      {{"import", "art.ans", "-o"}, "error: -o needs a SOURCE.txt, or - for standard output"},
      {{"import", "-o", "art.txt"}, "error: import needs ART"},
      {{"import", "a.ans", "b.ans"}, "error: import takes ART, not also \"b.ans\""},
      {{"import", "--strcit", "art.ans"}, "error: import has no option \"--strcit\""},
      {{"import", "--screen", "c.ans", "--manifest", "m/s.list", "-o", "m/c.txt"},
       "import in=c.ans out=m/c.txt manifest=m/s.list screen"},
      {{"import", "art.ans", "--manifest"}, "error: --manifest needs the MANIFEST that the entry is for"},
      {{"import", "art.ans", "--manifest", ""}, "error: --manifest needs the MANIFEST that the entry is for"},

      {{"pad", "s.list", "a.txt", "-", "--frob"}, "pad source=s.list source=a.txt source=- source=--frob"},
      {{"pad", "a.txt", "--help"}, "help"},
      {{"pad"}, "error: pad needs a SOURCE: a manifest or a section source"},

      {{"export", "k.dat", "=Cover=", "--to", "ans"}, "export in=k.dat marker==Cover= to=ans"},
      {{"export", "--to", "png", "--page", "--crt", "-o", "c.png", "k.dat", "=Cover="},
       "export in=k.dat out=c.png marker==Cover= to=png page crt"},
      {{"export", "k.dat", "=A=", "--to", "html", "--to", "bin"}, "export in=k.dat marker==A= to=bin"},
      {{"export", "k.dat", "--all", "--to", "utf8", "-o", "out"}, "export-all in=k.dat out=out to=utf8"},
      {{"export", "k.dat", "=Cover="}, "error: export needs --to FORMAT: ans, pcb, utf8, html, png or bin"},
      {{"export", "k.dat", "=Cover=", "--to"}, "error: --to needs a FORMAT: ans, pcb, utf8, html, png or bin"},
      {{"export", "k.dat", "=Cover=", "--to", "txt"}, "error: --to takes ans, pcb, utf8, html, png or bin, not \"txt\""},
      {{"export", "k.dat", "--to", "ans"}, "error: export needs MARKER"},
      {{"export", "k.dat", "=A=", "=B=", "--to", "ans"}, "error: export takes MAGAZINE and MARKER, not also \"=B=\""},
      {{"export", "k.dat", "=A=", "--to", "ans", "-o"}, "error: -o needs a FILE, or with --all a DIR"},
      {{"export", "k.dat", "=A=", "--to", "ans", "--frob"}, "error: export has no option \"--frob\""},
      {{"export", "k.dat", "--all", "--to", "ans"}, "error: export --all needs -o DIR"},
      {{"export", "k.dat", "--all", "--to", "ans", "-o", ""}, "error: export --all needs -o DIR"},
      {{"export", "k.dat", "=A=", "--all", "--to", "ans", "-o", "out"},
       "error: export --all takes MAGAZINE, not also \"=A=\""},

      {{"record", "k.dat", "--keys", "3s Enter q", "-o", "v.cast"}, "record in=k.dat out=v.cast keys=3s Enter q"},
      {{"record", "-o", "v.GIF", "--crt", "--loop", "--time", "1700000000", "--show", "=Cover=", "k.dat"},
       "record in=k.dat out=v.GIF marker==Cover= time=1700000000 crt loop"},
      {{"record", "k.dat", "-o", "v.cast", "--time", "0"}, "record in=k.dat out=v.cast time=0"},
      {{"record", "k.dat"}, "error: record needs -o FILE.cast or -o FILE.gif"},
      {{"record", "k.dat", "-o", "v.png"}, "error: record writes a FILE.cast or a FILE.gif, not \"v.png\""},
      {{"record", "k.dat", "-o", "-"}, "error: record writes a FILE.cast or a FILE.gif, not \"-\""},
      {{"record", "k.dat", "-o", ".cast"}, "error: record writes a FILE.cast or a FILE.gif, not \".cast\""},
      {{"record", "-o", "v.cast"}, "error: record needs MAGAZINE"},
      {{"record", "k.dat", "-o"}, "error: -o needs a FILE.cast or a FILE.gif"},
      {{"record", "k.dat", "-o", "v.cast", "--crt"}, "error: --crt is for a GIF; a .cast is the terminal's"},
      {{"record", "k.dat", "-o", "v.cast", "--loop"}, "error: --loop is for a GIF; a .cast is the terminal's"},
      {{"record", "k.dat", "-o", "v.cast", "--keys"}, "error: --keys needs the KEYS, as in \"3s Enter Down\""},
      {{"record", "k.dat", "-o", "v.cast", "--keys", "Enter Entr"},
       "error: --keys word 2 \"Entr\" (column 7): not a key or a pause; keys are Enter, Esc, Up, Down, Left, Right, "
       "PgUp, PgDn, Home, End, Space or one printable character; pauses are like 2s, 1.5s or 500ms"},
      {{"record", "k.dat", "-o", "v.cast", "--show"}, "error: --show needs the MARKER of a section, as in =Cover="},
      {{"record", "k.dat", "-o", "v.cast", "--show", ""}, "error: --show needs the MARKER of a section, as in =Cover="},
      {{"record", "k.dat", "-o", "v.cast", "--time"}, "error: --time needs the start in Unix seconds"},
      {{"record", "k.dat", "-o", "v.cast", "--time", "-5"},
       "error: --time takes the start in Unix seconds, as in 1700000000, not \"-5\""},
      {{"record", "k.dat", "-o", "v.cast", "--time", "2024-05-01"},
       "error: --time takes the start in Unix seconds, as in 1700000000, not \"2024-05-01\""},
      {{"record", "k.dat", "-o", "v.cast", "--frob"}, "error: record has no option \"--frob\""},
  };
  for (const auto& c : cases) {
    std::string shown;
    // The quotes keep an empty argument, as in --manifest "", visible in a failure's message.
    for (const std::string& argument : c.arguments) shown += " '" + argument + "'";
    EXPECT_EQ(Described(ParseMagtoolCommandLine(c.arguments)), c.parsed) << shown;
  }
}

TEST(MagtoolCommandLine, TakesEveryExportFormatByNameAndTheHelpListsIt) {
  for (const ExportFormat& format : ExportFormats()) {
    const std::string name(format.name);
    const MagtoolCommandLine line = ParseMagtoolCommandLine({"export", "k.dat", "=A=", "--to", name});
    // Compares addresses, not names: the parser and FindExportFormat must both point into the
    // table that ExportFormats() gives, and a copy of the entry would fail.
    EXPECT_EQ(line.format, &format) << name;
    EXPECT_EQ(FindExportFormat(name), &format) << name;
    // Ten spaces before the name and one after it match an entry of the help's list; a mention in
    // running text, or a longer word that begins with the name, does not count.
    EXPECT_NE(MagtoolHelpText().find("          " + name + " "), std::string::npos) << name;
  }
  // A format's name and its file extension are separate: utf8 writes .txt files, yet "txt" is no
  // name to ask for.
  EXPECT_EQ(FindExportFormat("utf8")->extension, "txt");
  EXPECT_EQ(FindExportFormat("txt"), nullptr);
  // The usage text must be the very start of the help, so what a usage error prints and what
  // --help prints first cannot drift apart.
  EXPECT_TRUE(MagtoolHelpText().starts_with(MagtoolUsage()));
  for (const char* word : {"--depfile", "--force", "--quiet", "--strict", "--screen", "--manifest", "--to", "--page",
                           "--crt", "--all", "-o", "pad SOURCE...", "-h | --help", "--keys", "--show", "--time",
                           "--loop", "64 for a usage error"}) {
    EXPECT_NE(MagtoolHelpText().find(word), std::string::npos) << word;
  }
}

}  // namespace
}  // namespace kelmar
