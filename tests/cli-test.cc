// Tests of the option parser, the usage listing, the help text and message quoting.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tolvane/cli.h"
#include "tolvane/flag_set.h"
#include "tolvane/quote.h"

namespace tolvane {
namespace {

using Args = std::vector<std::string_view>;

// Puts every argument in brackets, so that a failure trace shows empty arguments and where each
// one ends: {"-c", ""} becomes "[-c][]", and an empty list becomes the empty text.
std::string joined(const Args& args) {
  std::string text;
  for (std::string_view arg : args) {
    text += '[';
    text += arg;
    text += ']';
  }
  return text;
}

// One row of the parse table: the arguments without the invocation name, then everything expected
// afterwards. The option values are compared after errors and help requests too, so a row also
// fixes what the options before the stopping point left behind.
struct CliCase {
  Args args;
  ParseStatus status;
  bool help;
  std::string config;
  std::string message;
};

// Short names that keep each table row readable. A help request is a status of its own: -h is a
// defined option that parses as ok and sets a boolean, while -help, which the option set does not
// define, stops parsing.
constexpr auto ok = ParseStatus::ok;
constexpr auto helpRequest = ParseStatus::helpRequested;
constexpr auto error = ParseStatus::error;

// The config column holds the default unless some -c took a value. That value is taken as it
// stands, even when it looks like an option: {"-c", "-h"} gives config "-h" and leaves help false.
// Messages about undefined options show the name after a single dash and without its value, so
// "--x=1" is reported as "-x", whereas a syntax error repeats the argument as written.
const std::vector<CliCase> cliCases = {
    {{}, ok, false, "tolvane.yml", ""},
    {{"-h"}, ok, true, "tolvane.yml", ""},
    {{"--h"}, ok, true, "tolvane.yml", ""},
    // Options before an error stay applied.
    {{"-h", "-x"}, error, true, "tolvane.yml", "flag provided but not defined: -x"},
    {{"-x", "-h"}, error, false, "tolvane.yml", "flag provided but not defined: -x"},
    {{"-help"}, helpRequest, false, "tolvane.yml", ""},
    {{"--help"}, helpRequest, false, "tolvane.yml", ""},
    {{"-help=false"}, helpRequest, false, "tolvane.yml", ""},
    {{"-h", "-help"}, helpRequest, true, "tolvane.yml", ""},
    {{"-help", "-x"}, helpRequest, false, "tolvane.yml", ""},
    {{"-x", "-help"}, error, false, "tolvane.yml", "flag provided but not defined: -x"},
    {{"-h=true"}, ok, true, "tolvane.yml", ""},
    {{"-h=1"}, ok, true, "tolvane.yml", ""},
    {{"-h=t"}, ok, true, "tolvane.yml", ""},
    {{"-h=T"}, ok, true, "tolvane.yml", ""},
    {{"-h=TRUE"}, ok, true, "tolvane.yml", ""},
    {{"-h=True"}, ok, true, "tolvane.yml", ""},
    {{"--h=true"}, ok, true, "tolvane.yml", ""},
    {{"-h", "-h=false"}, ok, false, "tolvane.yml", ""},
    {{"-h", "-h=0"}, ok, false, "tolvane.yml", ""},
    {{"-h", "-h=f"}, ok, false, "tolvane.yml", ""},
    {{"-h", "-h=F"}, ok, false, "tolvane.yml", ""},
    {{"-h", "-h=FALSE"}, ok, false, "tolvane.yml", ""},
    {{"-h", "-h=False"}, ok, false, "tolvane.yml", ""},
    {{"-h=yes"}, error, false, "tolvane.yml", "invalid boolean value \"yes\" for -h: parse error"},
    {{"-h="}, error, false, "tolvane.yml", "invalid boolean value \"\" for -h: parse error"},
    {{"-h=tRUE"}, error, false, "tolvane.yml", "invalid boolean value \"tRUE\" for -h: parse error"},
    {{"-h=a\"b\x01"}, error, false, "tolvane.yml",
     "invalid boolean value \"a\\\"b\\x01\" for -h: parse error"},
    // A boolean option never takes the next argument; "false" ends parsing.
    {{"-h", "false", "-x"}, ok, true, "tolvane.yml", ""},
    {{"-c"}, error, false, "tolvane.yml", "flag needs an argument: -c"},
    {{"--c"}, error, false, "tolvane.yml", "flag needs an argument: -c"},
    {{"-c", "-h"}, ok, false, "-h", ""},
    {{"-c", "--"}, ok, false, "--", ""},
    {{"-c", ""}, ok, false, "", ""},
    {{"-c", "a.yml", "-c", "b.yml"}, ok, false, "b.yml", ""},
    {{"-c", "x.yml"}, ok, false, "x.yml", ""},
    {{"-c=x.yml"}, ok, false, "x.yml", ""},
    {{"--c", "x.yml"}, ok, false, "x.yml", ""},
    {{"--c=x.yml"}, ok, false, "x.yml", ""},
    {{"-c=a=b"}, ok, false, "a=b", ""},
    {{"-c=", "-h"}, ok, true, "", ""},
    {{"---c", "x"}, error, false, "tolvane.yml", "bad flag syntax: ---c"},
    {{"-=x"}, error, false, "tolvane.yml", "bad flag syntax: -=x"},
    {{"--=x"}, error, false, "tolvane.yml", "bad flag syntax: --=x"},
    {{"---"}, error, false, "tolvane.yml", "bad flag syntax: ---"},
    {{"-H"}, error, false, "tolvane.yml", "flag provided but not defined: -H"},
    {{"-C", "x"}, error, false, "tolvane.yml", "flag provided but not defined: -C"},
    {{"--x"}, error, false, "tolvane.yml", "flag provided but not defined: -x"},
    {{"--x=1"}, error, false, "tolvane.yml", "flag provided but not defined: -x"},
    {{"-hc"}, error, false, "tolvane.yml", "flag provided but not defined: -hc"},
    {{"-c", "other.yml", "-x"}, error, false, "other.yml", "flag provided but not defined: -x"},
    // The first argument that is not an option ends parsing unconsumed.
    {{"extra", "-h"}, ok, false, "tolvane.yml", ""},
    {{"--", "-h"}, ok, false, "tolvane.yml", ""},
    {{"-", "-h"}, ok, false, "tolvane.yml", ""},
    {{"", "-h"}, ok, false, "tolvane.yml", ""},
    {{"-c", "a.yml", "--", "-c", "b.yml"}, ok, false, "a.yml", ""},
};

TEST(CliParse, EdgeCases) {
  for (const CliCase& c : cliCases) {
    SCOPED_TRACE(joined(c.args));
    // Values the options held before must be reset by the definitions.
    CliOptions options{true, "stale"};
    // A new option set for each row, bound to that row's options, so no value carries over from
    // one row to the next.
    FlagSet flags;
    // For the row without arguments this call alone must turn true and "stale" into false and
    // "tolvane.yml", since parsing then has nothing to assign.
    defineCliFlags(flags, options);
    const ParseOutcome outcome = flags.parse(c.args);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(options.helpFlag, c.help);
    EXPECT_EQ(options.configFlag, c.config);
  }
}

// The listing shared by the usage and command-line tests. -h shows no default because its default
// is false.
constexpr std::string_view cliUsage =
    "Usage of ./bin/tolvane:\n"
    "  -c string\n"
    "    \tconfig file (default \"tolvane.yml\")\n"
    "  -h\toutput help\n";

TEST(CliUsage, ListsOptionsInByteOrderWithRecordedDefault) {
  CliOptions options;
  FlagSet flags;
  defineCliFlags(flags, options);
  EXPECT_EQ(flags.usage("./bin/tolvane"), cliUsage);

  // Sets config to "other.yml" and help to true before failing at -x. The listing must come out
  // the same afterwards, which it would not if it read the defaults from the bound variables.
  const Args args{"-c", "other.yml", "-h", "-x"};
  ASSERT_EQ(flags.parse(args).status, ParseStatus::error);
  EXPECT_EQ(flags.usage("./bin/tolvane"), cliUsage);
  // 32 is the length of the heading without its line feed: 9 for "Usage of ", 22 for the path and
  // 1 for the colon.
  EXPECT_EQ(flags.usage("/usr/local/bin/tolvane").substr(0, 32), "Usage of /usr/local/bin/tolvane:");
}

struct HandleCase {
  Args arguments;  // the invocation name first
  ParseStatus status;
  // Empty on ok, the usage alone on a help request, and on an error the message, a line feed and
  // then the usage.
  std::string listing;
  bool help;
  std::string config;
};

// The whole command line: the invocation name is no option, the listing names it.
TEST(CliHandle, OutcomeCarriesOptionsAndListing) {
  // Cut at the first line feed and keeping it, so that a heading with any other invocation name
  // can be put in front.
  const std::string_view listedOptions = cliUsage.substr(cliUsage.find('\n'));
  const std::string usageOfProg = "Usage of prog:" + std::string(listedOptions);
  // A lone "-h" is the invocation name here, so help stays false, and an empty list counts as no
  // options. In the row that fails at -x the config is "a.yml" while the listing still names the
  // recorded default.
  const std::vector<HandleCase> cases = {
      {{}, ok, "", false, "tolvane.yml"},
      {{"prog"}, ok, "", false, "tolvane.yml"},
      {{"-h"}, ok, "", false, "tolvane.yml"},
      {{"prog", "-c", "a.yml", "-h"}, ok, "", true, "a.yml"},
      {{"./bin/tolvane", "-help"}, helpRequest, std::string(cliUsage), false, "tolvane.yml"},
      {{"", "--help"}, helpRequest, "Usage of :" + std::string(listedOptions), false, "tolvane.yml"},
      {{"prog", "-c", "a.yml", "-x"}, error, "flag provided but not defined: -x\n" + usageOfProg,
       false, "a.yml"},
      {{"prog", "-c"}, error, "flag needs an argument: -c\n" + usageOfProg, false, "tolvane.yml"},
  };
  for (const HandleCase& c : cases) {
    SCOPED_TRACE(joined(c.arguments));
    const CliOutcome outcome = handleCliFlags(c.arguments);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.listing, c.listing);
    EXPECT_EQ(outcome.options.helpFlag, c.help);
    EXPECT_EQ(outcome.options.configFlag, c.config);
  }
}

// Six lines under the program's fixed name, whatever it was invoked as, that
// list -h alone, with the usage text the option set gives it.
TEST(CliHelpText, ListsTheHelpOptionAsTheOptionSetDoes) {
  // The loop below depends on this: without a final line feed, find would return npos, end + 1
  // would wrap to 0 and the split would start over without end.
  ASSERT_TRUE(helpText.ends_with('\n'));
  std::vector<std::string_view> lines;
  // Starting again just past each line feed means the last one adds no empty line: "a\nb\n" gives
  // two lines.
  for (std::size_t start = 0, end; start < helpText.size(); start = end + 1) {
    end = helpText.find('\n', start);
    lines.push_back(helpText.substr(start, end - start));
  }
  // Must stop the test on failure, because the checks below index up to lines[5].
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "tolvane [options]");
  EXPECT_EQ(lines[1], "");
  EXPECT_FALSE(lines[2].empty());
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "Options:");

  CliOptions options;
  FlagSet flags;
  defineCliFlags(flags, options);
  const std::string listing = flags.usage("prog");
  // The leading line feed ties the match to the start of a line, so the same characters inside a
  // usage text cannot match.
  const std::string_view entry = "\n  -h\t";
  const std::size_t at = listing.find(entry);
  ASSERT_NE(at, std::string::npos) << listing;
  const std::size_t start = at + entry.size();
  // The help text has four spaces where the listing has a tab. The usage text itself is taken from
  // the listing, so rewording it in only one of the two places fails here.
  EXPECT_EQ(lines[5], "  -h    " + listing.substr(start, listing.find('\n', start) - start));
}

// The options are defined out of order on purpose, so a listing in order of definition would fail.
// An empty text or a false boolean shows no default, while true does.
TEST(FlagSetUsage, EntryLayoutAndDefaults) {
  bool shortFalse = false, shortTrue = false, longBool = false;
  std::string emptyText, quotedText, longText;
  FlagSet flags;
  flags.defineText("name", &longText, "plain", "long text");
  flags.defineBool("v", &shortTrue, true, "verbose");
  flags.defineBool("q", &shortFalse, false, "quiet");
  flags.defineBool("all", &longBool, false, "everything");
  flags.defineText("o", &emptyText, "", "output");
  flags.defineText("Z", &quotedText, "a\"b\tc", "odd");
  // The default is stored by the definition itself, before any parsing.
  EXPECT_TRUE(shortTrue);
  // Upper case sorts before lower case; names longer than one byte break the line.
  EXPECT_EQ(flags.usage("prog"),
            "Usage of prog:\n"
            "  -Z string\n    \todd (default \"a\\\"b\\tc\")\n"
            "  -all\n    \teverything\n"
            "  -name string\n    \tlong text (default \"plain\")\n"
            "  -o string\n    \toutput\n"
            "  -q\tquiet\n"
            "  -v\tverbose (default true)\n");
}

// The byte C3 is 195 unsigned but negative as a signed char, which would sort it before "z" (122).
// The accented name is one character but two bytes, and it gets the broken line of a long name, so
// length is counted in bytes.
TEST(FlagSetUsage, NamesSortAsUnsignedBytes) {
  bool high = false, low = false;
  FlagSet flags;
  flags.defineBool("\xc3\xa9", &high, false, "accented");
  flags.defineBool("z", &low, false, "last ASCII");
  EXPECT_EQ(flags.usage("p"), "Usage of p:\n  -z\tlast ASCII\n  -\xc3\xa9\n    \taccented\n");
}

// Defining "help" takes precedence over the built-in request: the status is ok and the variable is
// set.
TEST(FlagSetParse, HelpIsAnOrdinaryNameWhenDefined) {
  bool help = false;
  FlagSet flags;
  flags.defineBool("help", &help, false, "more");
  const Args args{"--help"};
  EXPECT_EQ(flags.parse(args).status, ParseStatus::ok);
  EXPECT_TRUE(help);
}

// Only an equals sign inside the option's own argument separates name and value. "-c" has none, so
// the whole next argument is the value and keeps its leading sign.
TEST(FlagSetParse, TextValueStartingWithEqualsComesFromTheNextArgument) {
  std::string text;
  FlagSet flags;
  flags.defineText("c", &text, "d", "");
  const Args args{"-c", "=x"};
  EXPECT_EQ(flags.parse(args).status, ParseStatus::ok);
  EXPECT_EQ(text, "=x");
}

struct QuoteCase {
  std::string_view text;
  std::string_view quoted;
};

TEST(CliQuote, EscapesLikeMessagesNeed) {
  const std::vector<QuoteCase> cases = {
      {"", R"("")"},
      {"tolvane.yml", R"("tolvane.yml")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {std::string_view("\0\x1b\x7f", 3), R"("\x00\x1b\x7f")"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      {"\xef\xbf\xbd", "\"\xef\xbf\xbd\""},  // U+FFFD written out is printable
      {"\xff", R"("\xff")"},
      {"a\xc3", R"("a\xc3")"},                   // truncated sequence
      {"\xc3x", R"("\xc3x")"},                   // bad continuation
      {"\xc0\xaf", R"("\xc0\xaf")"},             // overlong
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},     // surrogate
      {"\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},  // above U+10FFFF
      {"\xc2\x85", R"("\u0085")"},               // C1 control
      {"\xc2\xa0", R"("\u00a0")"},               // no-break space
      {"\xe2\x80\x8b", R"("\u200b")"},           // zero width space
      {"\xe2\x80\xa8", R"("\u2028")"},           // line separator
      {"\xef\xbb\xbf", R"("\ufeff")"},           // byte order mark
      {"\xef\xbf\xbf", R"("\uffff")"},           // noncharacter
      {"\xee\x80\x80", R"("\ue000")"},           // private use
      {"\xf3\xb0\x80\x80", R"("\U000f0000")"},   // supplementary private use
  };
  for (const QuoteCase& c : cases) {
    // Traces the expected form, as the raw text may hold control characters or invalid bytes.
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(quote(c.text), c.quoted);
  }
}

}  // namespace
}  // namespace tolvane
