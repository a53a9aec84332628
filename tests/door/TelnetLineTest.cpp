#include "platform/door/TelnetLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelmar {
namespace {

// Telnet's bytes by name, for readable cases.
const std::string IAC = "\xFF", SE = "\xF0", NOP = "\xF1", AYT = "\xF6", GA = "\xF9", SB = "\xFA", WILL = "\xFB",
                  WONT = "\xFC", DO = "\xFD", DONT = "\xFE";
const std::string OPT_BINARY = std::string(1, '\0'), OPT_ECHO = "\x01", OPT_SGA = "\x03", OPT_TTYPE = "\x18", OPT_NAWS = "\x1F";
const std::string NUL = std::string(1, '\0');

std::string Hex(const std::string& bytes) {
  std::string out;
  char b[5];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, c >= 0x21 && c < 0x7F ? "%c" : "<%02X>", c);
    out += b;
  }
  return out;
}

std::string Fed(TelnetLine& line, const std::string& bytes) {
  const std::vector<std::uint8_t> data =
      line.Receive({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  return std::string(data.begin(), data.end());
}

// The data and the replies for the client's bytes, fed in the given pieces,
// after the opening offer.
std::pair<std::string, std::string> Feed(const std::vector<std::string>& pieces) {
  TelnetLine line;
  line.TakeReplies();
  std::string data;
  for (const std::string& piece : pieces) data += Fed(line, piece);
  return {data, line.TakeReplies()};
}

TEST(TelnetLine, OffersEchoAndSuppressGoAheadOnceAndNothingElse) {
  TelnetLine line;
  EXPECT_EQ(Hex(line.TakeReplies()), Hex(IAC + WILL + OPT_ECHO + IAC + WILL + OPT_SGA));
  EXPECT_EQ(line.TakeReplies(), "");
  // The client agrees (or had agreed long before, with the board): no
  // answer to an answer.
  EXPECT_EQ(Fed(line, IAC + DO + OPT_ECHO + IAC + DO + OPT_SGA), "");
  EXPECT_EQ(line.TakeReplies(), "");
  // Turned off and on again by the client, each change answered once.
  Fed(line, IAC + DONT + OPT_ECHO + IAC + DONT + OPT_ECHO + IAC + DO + OPT_ECHO + IAC + DO + OPT_ECHO);
  EXPECT_EQ(Hex(line.TakeReplies()), Hex(IAC + WONT + OPT_ECHO + IAC + WILL + OPT_ECHO));
}

TEST(TelnetLine, TakesTheProtocolOutOfTheInputWhereverItIsCut) {
  const struct {
    const char* what;
    std::string from_client;
    std::string data;
    std::string replies;
  } cases[] = {
      {"text and an arrow key", "q\x1b[A", "q\x1b[A", ""},
      {"0xFF typed", "a" + IAC + IAC + "b", "a\xFF" "b", ""},
      {"commands", "a" + IAC + NOP + IAC + AYT + "b" + IAC + GA, "ab", ""},
      {"window size offered and refused", IAC + WILL + OPT_NAWS + "x", "x", IAC + DONT + OPT_NAWS},
      {"terminal type asked and refused", IAC + DO + OPT_TTYPE, "", IAC + WONT + OPT_TTYPE},
      {"binary accepted both ways", IAC + DO + OPT_BINARY + IAC + WILL + OPT_BINARY, "", IAC + WILL + OPT_BINARY + IAC + DO + OPT_BINARY},
      {"client echo refused", IAC + WILL + OPT_ECHO, "", IAC + DONT + OPT_ECHO},
      {"window size subnegotiation", "1" + IAC + SB + OPT_NAWS + NUL + "\x50" + NUL + IAC + IAC + IAC + SE + "2", "12", ""},
      {"terminal type subnegotiation", IAC + SB + OPT_TTYPE + NUL + "ANSI" + IAC + SE + "\r" + NUL, "\r", ""},
      {"CR NUL and CR LF are Enter", "a\r" + NUL + "b\r\nc\rd", "a\rb\rc\rd", ""},
      {"CR CR LF", "\r\r\n", "\r\r", ""},
      {"a lone LF stays", "\n", "\n", ""},
      {"CR, a command, LF", "\r" + IAC + NOP + "\n", "\r", ""},
      // Nothing a client sends switches the door's reading to another
      // format (libtelnet starts inflating zlib at this).
      {"compression is never started", IAC + SB + "\x56" + IAC + SE + "hello", "hello", ""},
      {"a command ends a subnegotiation without its IAC SE", IAC + SB + OPT_TTYPE + "x" + IAC + WILL + OPT_NAWS + "y",
       "y", IAC + DONT + OPT_NAWS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::vector<std::string>> cuts = {{c.from_client}};
    std::vector<std::string> bytewise;
    for (char b : c.from_client) bytewise.emplace_back(1, b);
    cuts.push_back(bytewise);
    for (std::size_t at = 1; at < c.from_client.size(); ++at) {
      cuts.push_back({c.from_client.substr(0, at), c.from_client.substr(at)});
    }
    for (const auto& pieces : cuts) {
      const auto [data, replies] = Feed(pieces);
      EXPECT_EQ(Hex(data), Hex(c.data)) << pieces.size() << " pieces";
      EXPECT_EQ(Hex(replies), Hex(c.replies)) << pieces.size() << " pieces";
    }
  }
}

// A subnegotiation is skipped however long it is (libtelnet's reader keeps
// 16 KiB and reads the rest as data, which would come out as keys).
TEST(TelnetLine, SkipsASubnegotiationOfAnyLength) {
  const std::string payload(20000, 'Q');
  const std::string stream = "a" + IAC + SB + OPT_NAWS + payload + IAC + SE + "b" + IAC + IAC + IAC + NOP + "c";
  for (const auto& pieces : std::vector<std::vector<std::string>>{
           {stream}, {stream.substr(0, 9000), stream.substr(9000, 9000), stream.substr(18000)}}) {
    const std::string data = Feed(pieces).first;
    EXPECT_EQ(data.size(), 4u);
    EXPECT_EQ(Hex(data.substr(0, 10)), Hex("ab\xFF" "c"));
  }
}

TEST(TelnetLine, EncodeDoublesEveryFF) {
  TelnetLine line;
  line.TakeReplies();
  std::string out = "kept";
  line.Encode("\x1b[1;37m\xDB\xFF\r\n" + NUL + "\xFF\xFF", out);
  EXPECT_EQ(Hex(out), Hex("kept\x1b[1;37m\xDB\xFF\xFF\r\n" + NUL + "\xFF\xFF\xFF\xFF"));
  // Data never mixes with the replies, which the door sends first.
  Fed(line, IAC + DO + OPT_TTYPE);
  out.clear();
  line.Encode("x", out);
  EXPECT_EQ(out, "x");
  EXPECT_EQ(Hex(line.TakeReplies()), Hex(IAC + WONT + OPT_TTYPE));
}

}  // namespace
}  // namespace kelmar
