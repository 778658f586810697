// The key table against the documents that list the keys: the manual page's
// KEYS section, README.md's key table and the Windows README.txt must name
// the same commands, in the table's order and, where they say what a key does,
// in its words; and no key may give two commands.
#include "viewer/keys.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "viewer/options.h"

namespace orvane {

namespace {

std::vector<std::string> linesOf(const std::string& file) {
  std::ifstream in(std::string(ORVANE_SOURCE_DIR) + "/" + file);
  EXPECT_TRUE(in) << file;
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// "names | does" for every command of the table; `withDoes` false: the names alone.
std::vector<std::string> table(bool withDoes) {
  std::vector<std::string> rows;
  for (const KeyCommand& c : keyCommands())
    rows.push_back(keyNames(c) + (withDoes ? std::string(" | ") + c.does : ""));
  return rows;
}

// A roff macro line's words, quotes taken off and joined: `.BR n ", " Space`
// gives "n, Space".
std::string roffWords(const std::string& line) {
  std::string out;
  bool quoted = false;
  for (size_t i = line.find(' ') + 1; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"')
      quoted = !quoted;
    else if (c != ' ' || quoted)
      out += c;
  }
  return out;
}

TEST(KeysTest, NoKeyGivesTwoCommands) {
  std::set<SDLKey> syms;
  std::set<std::string> names;
  for (const KeyCommand& c : keyCommands())
    for (const Key& k : c.keys) {
      if (!k.name) continue;
      EXPECT_TRUE(syms.insert(k.sym).second) << k.name;
      EXPECT_TRUE(names.insert(k.name).second) << k.name;
      EXPECT_EQ(findKey(k.sym), &c) << k.name;
    }
}

// The tag of every entry in the KEYS section, up to the next section.
TEST(KeysTest, ManualPage) {
  const std::vector<std::string> lines = linesOf("data/orvane.1.in");
  std::vector<std::string> tags;
  bool inKeys = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].compare(0, 4, ".SH ") == 0) inKeys = lines[i] == ".SH KEYS";
    if (inKeys && lines[i] == ".TP" && i + 1 < lines.size())
      tags.push_back(roffWords(lines[i + 1]));
  }
  EXPECT_EQ(tags, table(false));
}

// The rows of the table under "| Key | Does |".
TEST(KeysTest, ReadmeTable) {
  const std::vector<std::string> lines = linesOf("README.md");
  std::vector<std::string> rows;
  size_t i = 0;
  while (i < lines.size() && lines[i] != "| Key | Does |") ++i;
  for (i += 2; i < lines.size() && lines[i].compare(0, 2, "| ") == 0; ++i) {
    const std::string& l = lines[i];
    rows.push_back(l.substr(2, l.size() - 4));  // "| a | b |" -> "a | b"
  }
  EXPECT_EQ(rows, table(true));
}

// The Windows README.txt shows the keys as --help does, line for line.
TEST(KeysTest, WindowsReadmeAsHelp) {
  const std::vector<std::string> lines = linesOf("data/windows/README.txt");
  std::string block;
  size_t i = 0;
  while (i < lines.size() && lines[i].compare(0, 5, "Keys ") != 0) ++i;
  for (++i; i < lines.size() && !lines[i].empty(); ++i) block += lines[i] + "\n";
  EXPECT_EQ("keys:\n" + block, keysText());
}

}  // namespace

}  // namespace orvane
