/*
 * Checks how an argument string is cut into words without a shell, by running a table of texts
 * through the splitter and comparing each result with the words expected.
 */
#include "platform/peer_commands/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

struct SplitCase {
  const char* name;
  // A std::string, so that the NUL row can carry all three of its characters.
  std::string text;
  // nullopt means the whole text is refused, which differs from an empty list: blanks give zero
  // words, an open quote gives nullopt.
  std::optional<Words> words;
};

TEST(RunnerArgumentSplit, LiteralCases) {
  // Escapes are read first by the compiler, then by the splitter. The source "a\\\"b c\"" is the
  // text a\"b c", where the backslash stays and the quote opens, giving the one word a\b c.
  const SplitCase cases[] = {
      {"empty", "", Words{}},
      {"blanks only", " \t  ", Words{}},
      {"one word", "a", Words{"a"}},
      {"blank runs and tabs part words", "  a \t b\tc  ", Words{"a", "b", "c"}},
      {"shell characters stay text", "a; touch x $(id)", Words{"a;", "touch", "x", "$(id)"}},
      {"more shell characters", "`id` | * < > & $HOME 'q'", Words{"`id`", "|", "*", "<", ">", "&", "$HOME", "'q'"}},
      {"quotes keep blanks", "\"b  c\" d", Words{"b  c", "d"}},
      {"empty quotes are a word", "a \"\" b", Words{"a", "", "b"}},
      {"quotes join the text around them", "x\"y z\"w", Words{"xy zw"}},
      {"escaped quote and backslash inside quotes", "\"q\\\"u\\\\o\"", Words{"q\"u\\o"}},
      {"other backslashes inside quotes stay", "\"a\\nb\\\"", std::nullopt},
      {"other backslash inside quotes kept", "\"a\\nb\"", Words{"a\\nb"}},
      {"backslash outside quotes is text", "a\\ b c\\", Words{"a\\", "b", "c\\"}},
      {"backslash-quote outside quotes opens a quote", "a\\\"b c\"", Words{"a\\b c"}},
      {"a shell named by the plan", "-c \"echo \\\"$1\\\"; exit 3\"", Words{"-c", "echo \"$1\"; exit 3"}},
      {"open quote", "a \"b c", std::nullopt},
      {"NUL character", std::string("a\0b", 3), std::nullopt},
      {"UTF-8 passes", "\xC3\xA9t\xC3\xA9 \"\xE2\x80\xA6\"", Words{"\xC3\xA9t\xC3\xA9", "\xE2\x80\xA6"}},
      {"newline is no blank", "a\nb", Words{"a\nb"}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(PlatformStandin::SplitArguments(c.text), c.words) << c.name;
  }
}

}  // namespace
