// The message box's text: broken into lines that keep the system box inside
// the screen, and nothing of it lost.
#include "host/MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace {

// Characters (code points) of a UTF-8 line, a space that ends it not counted.
size_t shownColumns(const std::string& line) {
  const size_t count = static_cast<size_t>(
      std::count_if(line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  return !line.empty() && line.back() == ' ' ? count - 1 : count;
}

std::string withoutLineBreaks(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
  return text;
}

TEST(MessageBox, WrapsAtSpacesAndTabsThenAfterSlashesThenAnywhere) {
  struct Case {
    const char* name;
    std::string text;
    size_t columns;
    std::string wrapped;
  };
  const Case cases[] = {
      {"a line that fits", "Restart the game please.", 24, "Restart the game please."},
      {"words", "the quick brown fox jumps over the lazy dog", 10,
       "the quick \nbrown fox \njumps over \nthe lazy \ndog"},
      {"a long path, then words", "/home/wren/games/quillmoor/Data/Levels/n1.xml: building 2", 20,
       "/home/wren/games/\nquillmoor/Data/\nLevels/n1.xml: \nbuilding 2"},
      {"a path after words", "Level file /home/wren/games/quillmoor/n1.xml refused", 16,
       "Level file \n/home/wren/\ngames/quillmoor/\nn1.xml refused"},
      {"a word longer than a line", "abcdefghijklmnopqrstuvwxyz", 10, "abcdefghij\nklmnopqrst\nuvwxyz"},
      {"a slash only at a line's start", "/abcdefghijklm", 5, "/abcd\nefghi\njklm"},
      {"characters, not bytes", "\xC3\xA9t\xC3\xA9 \xD0\x9C\xD0\xB8\xD1\x80 \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3,
       "\xC3\xA9t\xC3\xA9 \n\xD0\x9C\xD0\xB8\xD1\x80 \n\xC3\xA9\xC3\xA9\xC3\xA9\n\xC3\xA9\xC3\xA9"},
      {"its own line breaks stay", "a long first line here\nRestart", 10, "a long \nfirst line \nhere\nRestart"},
      {"empty lines stay", "\n\nab\n", 1, "\n\na\nb\n"},
      {"no columns", "ab c", 0, "a\nb \nc"},
      {"tabs as spaces", "name:\tvalue\there", 8, "name:\t\nvalue\t\nhere"},
      {"a stray continuation byte first", "\x80\x80 abc", 3, "\x80\x80 \nabc"},
      // Each byte outside well-formed UTF-8 is a character: a lone lead, an
      // overlong '/', one past U+10FFFF, a byte after a whole sequence.
      {"bytes that are not UTF-8", "\xFF\xC3x\xC0\xAF\xF4\x90\x80", 3, "\xFF\xC3x\n\xC0\xAF\xF4\n\x90\x80"},
      {"a sequence stays whole", "\xF0\x9F\x98\x80\x80\xE2\x82\xAC", 1, "\xF0\x9F\x98\x80\n\x80\n\xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string wrapped = host::wrapMessageText(c.text, c.columns);
    EXPECT_EQ(wrapped, c.wrapped);
    EXPECT_EQ(withoutLineBreaks(wrapped), withoutLineBreaks(c.text));
  }
}

// A refused level file in a data folder deep in the home folder: the box must
// name the file and say what to do, every line at most the box's columns.
TEST(MessageBox, AFatalErrorOfALevelFileFitsTheBoxWhole) {
  const std::string failure =
      "/home/wren/Games/quillmoor-copy-for-the-level-editor/build/Data/Levels/n3.xml: building 2 of Buildings "
      "(type \"Mill\") shares the cell (3, 3) with building 1 (type \"Mill\"); no save of the level could hold it";
  const std::string text = failure + "\nRestart the game please.";
  const std::string wrapped = host::wrapMessageText(text, host::MESSAGE_BOX_COLUMNS);
  std::istringstream lines(wrapped);
  std::string line, last;
  size_t count = 0;
  while (std::getline(lines, line)) {
    EXPECT_LE(shownColumns(line), host::MESSAGE_BOX_COLUMNS) << line;
    last = line;
    ++count;
  }
  EXPECT_GE(count, 4u);
  EXPECT_EQ(last, "Restart the game please.");
  EXPECT_EQ(withoutLineBreaks(wrapped), withoutLineBreaks(text));
}

} // namespace
