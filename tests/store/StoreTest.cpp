/*
 * Checks a store of named integers kept in a JSON file, from setting and reading values to what
 * happens when the disk or the file is bad. Most tests follow one path: set values in one Store,
 * let Flush or the destructor write them, then open a second Store on the same directory and read
 * them back. Log lines from the stores opened with Collect gather in one list, so the tests can
 * also demand that a problem is reported once, or not at all. Others put a damaged file, a link, a
 * pipe or a folder in the file's place first. The last ones run several processes on one
 * directory.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/Store.h"

namespace fs = std::filesystem;
using cw::Store;

namespace {

// gtest builds a new fixture for each test, so the directory and the list of messages start
// afresh. Tests that loop over cases have to clear both themselves.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "cw-store-XXXXXX").string();
    // mkdtemp makes the directory and writes its name over the six X's in place, so pattern must
    // be a writable string and is read only afterwards. dir below it is not made here: a test that
    // puts files there first has to create it.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    dir = root / "save";
  }
  void TearDown() override {
    std::error_code ec;
    // The form with an error code does not throw, so a directory that cannot be removed does not
    // break the test run.
    fs::remove_all(root, ec);
  }

  // The callback refers to the fixture and adds a copy of each line to messages. Stores opened one
  // after another share that list, so a count covers all of them since the last clear.
  Store::LogCallback Collect() {
    return [this](std::string_view line) { messages.emplace_back(line); };
  }
  // Worked out on each call, so it follows the tests that point dir elsewhere.
  fs::path File() const { return dir / "store.json"; }

  // Makes no directories: where the parent is missing the stream fails to open and nothing is
  // written.
  static void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Matches by the start of the name, so copies with different endings all count. Listing a
  // directory that does not exist throws.
  std::vector<fs::path> DamagedCopies() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().filename().string().starts_with("store.json.damaged")) found.push_back(entry.path());
    return found;
  }
  // The order of a directory listing is not fixed, so a result with more than one name has to be
  // sorted before it is compared.
  std::vector<std::string> FileNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path root;
  fs::path dir;
  std::vector<std::string> messages;
};

struct Entry {
  std::string key;
  int value;
};

// Keys that are awkward in JSON, and the ends of the int range. The key with a NUL gives its
// length, 3 + 1 + 6 = 10, as the text would otherwise end at the NUL. The UTF-8 key is split in
// two literals because "de" would be read as more hex digits of the escape before it.
const std::vector<Entry> kEntries = {
    {"level", 7},
    {"showedHints3", 1},
    {"", 5},
    {"with space", -1},
    {"quote\" and \\backslash", 42},
    {"new\nline\ttab", 3},
    {std::string("nul\0inside", 10), 9},
    {"\xc3\xbcnic\xc3\xb6" "de", 11},
    {"max", INT_MAX},
    {"min", INT_MIN},
    {"zero", 0},
};

TEST_F(StoreTest, ValuesSurviveIntoANewStore) {
  {
    Store store(dir, Collect());
    for (const auto& e : kEntries) store.SetInt(e.key, e.value);
    store.Flush();
  }
  Store reopened(dir, Collect());
  for (const auto& e : kEntries) {
    EXPECT_TRUE(reopened.HasKey(e.key)) << e.key;
    // The default 12345 is no value in the table, so a lost key cannot pass for a stored one.
    EXPECT_EQ(reopened.GetInt(e.key, 12345), e.value) << e.key;
  }
  EXPECT_TRUE(messages.empty());
}

// A store.json that is a link (saves kept on another disk) is written where it points; the
// link stays, and the next start reads the new progress through it.
TEST_F(StoreTest, ALinkedStoreIsWrittenWhereTheLinkPoints) {
  fs::create_directories(dir);
  const fs::path real = root / "elsewhere.json";
  // Outside dir but still under root, so TearDown removes it as well.
  WriteText(real, "{\"level\": 2}\n");
  fs::create_symlink(real, File());
  {
    Store store(dir, Collect());
    EXPECT_EQ(store.GetInt("level"), 2);
    store.SetInt("level", 5);
    store.Flush();
  }
  // Looked at before the value is read back, since a plain file in the link's place would give 5
  // too.
  EXPECT_TRUE(fs::is_symlink(File()));
  EXPECT_EQ(Store(dir, Collect()).GetInt("level"), 5);
  EXPECT_NE(ReadText(real).find("5"), std::string::npos);
}

// The unnamed Store lives until the end of its statement and is never flushed, so its destructor
// alone can have written the value.
TEST_F(StoreTest, DestructorWritesUnflushedValues) {
  { Store(dir, Collect()).SetInt("level", 4); }
  EXPECT_EQ(Store(dir, Collect()).GetInt("level"), 4);
}

TEST_F(StoreTest, CreatesMissingDirectories) {
  // Three levels are missing. File() follows the new dir, so the check below looks in the right
  // place.
  dir = root / "a" / "b" / "c";
  { Store(dir, Collect()).SetInt("level", 2); }
  EXPECT_TRUE(fs::is_regular_file(File()));
  EXPECT_TRUE(messages.empty());
}

TEST_F(StoreTest, DefaultsHasKeyAndDeletion) {
  Store store(dir, Collect());
  EXPECT_EQ(store.GetInt("level"), 0);
  // The default is handed back but not stored: HasKey still says no on the next line.
  EXPECT_EQ(store.GetInt("level", -7), -7);
  EXPECT_FALSE(store.HasKey("level"));

  store.SetInt("level", 0);  // a stored zero is still a key
  EXPECT_TRUE(store.HasKey("level"));
  EXPECT_EQ(store.GetInt("level", -7), 0);

  store.SetInt("other", 3);
  store.DeleteKey("level");
  // Deleting a key that is not there must leave the others as they are.
  store.DeleteKey("never set");
  EXPECT_FALSE(store.HasKey("level"));
  EXPECT_EQ(store.GetInt("level", -7), -7);
  EXPECT_EQ(store.GetInt("other"), 3);
  store.Flush();
  {
    // Opened while the first store is still alive, so it sees what Flush wrote and not what a
    // destructor might add.
    Store reopened(dir, Collect());
    EXPECT_FALSE(reopened.HasKey("level"));
    EXPECT_EQ(reopened.GetInt("other"), 3);
  }

  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("other"));
  // An emptied store still counts as changed. If this flush were skipped, "other" would come back
  // from the file.
  store.Flush();
  EXPECT_FALSE(Store(dir, Collect()).HasKey("other"));
}

TEST_F(StoreTest, FlushWritesOnlyAfterAChange) {
  Store store(dir, Collect());
  // A flush without a change must not even create the file.
  store.Flush();
  EXPECT_FALSE(fs::exists(File())) << "nothing was set";

  store.SetInt("level", 1);
  EXPECT_TRUE(store.HasUnsavedChanges());
  store.Flush();
  EXPECT_FALSE(store.HasUnsavedChanges());

  // With the file removed behind the store's back, only a real change may bring it back.
  fs::remove(File());
  // The stored value is already 1 and the key deleted next does not exist, so neither call is a
  // change. The file staying away shows that the flush wrote nothing.
  store.SetInt("level", 1);
  store.DeleteKey("absent");
  store.Flush();
  EXPECT_FALSE(fs::exists(File()));

  store.SetInt("level", 2);
  store.Flush();
  EXPECT_EQ(Store(dir, Collect()).GetInt("level"), 2);
}

TEST_F(StoreTest, FlushReplacesTheFileAndLeavesNoTemporary) {
  fs::create_directories(dir);
  WriteText(dir / "store.json.tmp", "{\"half\": 1");  // remains of an interrupted write
  WriteText(File(), "{\"level\": 3}");
  Store store(dir, Collect());
  EXPECT_EQ(store.GetInt("level"), 3);
  store.SetInt("level", 4);
  store.SetInt("coins", 10);
  store.Flush();

  // The old store.json.tmp has to be gone as well as any temporary of this flush.
  EXPECT_EQ(FileNames(), std::vector<std::string>{"store.json"});
  // Parsed and then compared, so the order of keys and the spacing do not matter in this test.
  const auto doc = nlohmann::json::parse(ReadText(File()));
  EXPECT_EQ(doc, nlohmann::json({{"coins", 10}, {"level", 4}}));
  EXPECT_TRUE(messages.empty());
}

// The file's text is written as the JSON library writes it, whatever the keys: plain ones by the
// store itself, others through the library.
TEST_F(StoreTest, TheTextIsTheJsonLibrarysIndentedDump) {
  // Covers no keys at all, plain keys given out of order, and keys with a quote, a tab or a
  // non-ASCII letter, mixed with plain ones. The pairs of a case are set in the order shown.
  const std::vector<std::vector<std::pair<std::string, int>>> cases = {
      {},
      {{"level", 3}},
      {{"b", INT_MIN}, {"a b-c.d_e~", INT_MAX}, {"showedHints0", 0}},
      {{"quote\"d", 1}, {"plain", 2}},
      {{"tab\there", -5}, {"caf\xc3\xa9", 7}},
  };
  for (const auto& values : cases) {
    Store store(dir, Collect());
    // Each case starts from no keys, whatever the directory holds.
    store.DeleteAll();
    nlohmann::json expected = nlohmann::json::object();
    for (const auto& [key, value] : values) {
      store.SetInt(key, value);
      expected[key] = value;
    }
    std::string text;
    // The keeper receives the text in place of the file; the empty string it returns means that
    // the text was taken.
    store.SetKeeper([&](const std::string& t) {
      text = t;
      return std::string();
    });
    store.SetInt("probe", 1);  // something to save, taken out again
    store.DeleteKey("probe");
    store.Flush();
    // The library keeps the keys of an object sorted, so the store has to write "a b-c.d_e~"
    // before "b" although "b" was set first. dump(2) indents by two spaces, and the store ends the
    // text with a line break.
    EXPECT_EQ(text, expected.dump(2) + "\n") << expected.dump();
  }
}

// Leading space, unsorted keys and everything on one line: the reader must not insist on the
// layout the store writes. Both ends of the int range are still accepted.
TEST_F(StoreTest, HandWrittenFileWithBoundaryValuesIsTrusted) {
  fs::create_directories(dir);
  WriteText(File(), " {\"top\": 2147483647, \"bottom\": -2147483648, \"plain\": 0}\n");
  Store store(dir, Collect());
  EXPECT_EQ(store.GetInt("top"), INT_MAX);
  EXPECT_EQ(store.GetInt("bottom"), INT_MIN);
  EXPECT_TRUE(store.HasKey("plain"));
  EXPECT_TRUE(messages.empty());
}

// The name labels a failure; the text is the whole content of store.json.
struct DamagedCase {
  std::string name;
  std::string text;
};

// Reserves the full length first, so long inputs are built without growing the string again and
// again.
std::string Repeat(const std::string& part, size_t times) {
  std::string out;
  out.reserve(part.size() * times);
  for (size_t i = 0; i < times; ++i) out += part;
  return out;
}

// Texts that must be refused as a whole. 3.0 and 1e2 are whole numbers but written as floating
// point, so they are refused as well. 2147483648 is one above INT_MAX, and 1e400 is beyond a
// double, whose largest value is about 1.8e308. Several rows hold a good value beside the bad one,
// to catch a reader that keeps half of the file.
std::vector<DamagedCase> DamagedCases() {
  // 100000 levels would use up the stack of a reader that calls itself once for each level, so
  // these rows guard against a crash as well as a wrong answer.
  const std::string deep = Repeat("[", 100000) + Repeat("]", 100000);
  return {
      {"truncated", "{\"level\": 3,"},
      {"empty", ""},
      {"garbage", "\x01\x02\xff not json"},
      {"trailing garbage", "{\"level\": 3} x"},
      {"two objects", "{\"level\": 3}{\"level\": 4}"},
      {"array", "[1, 2, 3]"},
      {"number", "5"},
      {"string value", "{\"level\": \"3\", \"coins\": 1}"},
      {"fraction", "{\"coins\": 1, \"level\": 3.5}"},
      {"integral float", "{\"level\": 3.0}"},
      {"exponent", "{\"level\": 1e2}"},
      {"boolean", "{\"level\": true}"},
      {"null", "{\"level\": null}"},
      {"nested object", "{\"level\": {\"value\": 3}}"},
      {"above int", "{\"level\": 2147483648}"},
      {"below int", "{\"level\": -2147483649}"},
      {"above int64", "{\"level\": 99999999999999999999999}"},
      {"beyond double", "{\"level\": 40, \"coins\": 1e400}"},
      {"beyond double negative", "{\"coins\": -1e400, \"level\": 40}"},
      {"deep nesting in a value", "{\"level\": 3, \"a\": " + deep + "}"},
      {"deep nesting at the top", deep},
      {"deep nesting never closed", "{\"level\": 3, \"a\": " + Repeat("[", 100000)},
      {"long string value", "{\"level\": 3, \"name\": \"" + std::string(1 << 20, 'a') + "\"}"},
  };
}

TEST_F(StoreTest, DamagedFileIsSetAsideReportedOnceAndReplaced) {
  for (const auto& c : DamagedCases()) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    messages.clear();
    WriteText(File(), c.text);
    {
      Store store(dir, Collect());
      EXPECT_FALSE(store.HasKey("level"));
      EXPECT_FALSE(store.HasKey("coins")) << "a damaged file is not trusted in part";
      // ASSERT, because the next line reads messages[0] and must not run on an empty list.
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find(File().string()), std::string::npos) << messages[0].substr(0, 500);

      const auto copies = DamagedCopies();
      ASSERT_EQ(copies.size(), 1u);
      // Compared inside EXPECT_TRUE so that a failure does not print both texts, one of which is
      // over a megabyte long.
      EXPECT_TRUE(ReadText(copies[0]) == c.text) << "the copy holds the file as it was";
      // The damaged file is moved away, not copied, which leaves its name free for the next write.
      EXPECT_FALSE(fs::exists(File()));

      store.Flush();  // nothing changed: no write, no second report
      store.SetInt("level", 8);
      store.Flush();
    }
    EXPECT_EQ(messages.size(), 1u);
    // Opening again must find a good file: neither a further message nor a further copy may
    // appear.
    Store reopened(dir, Collect());
    EXPECT_EQ(reopened.GetInt("level"), 8);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(DamagedCopies().size(), 1u);
  }
}

TEST_F(StoreTest, ReportNamesWhatWasWrong) {
  const struct {
    const char* name;
    const char* text;
    // A fragment the message must contain: a place in the text, the key at fault or the kind of
    // problem.
    const char* expected;
  } cases[] = {
      {"parse error", "{\"level\": 3,", "line 1, column"},
      {"wrong type", "{\"level\": \"3\"}", "\"level\""},
      {"int range", "{\"level\": 2147483648}", "int range"},
      {"beyond double", "{\"coins\": 1e400}", "\"coins\""},
      {"nested", "{\"a\": [[[1]]]}", "array"},
      {"not an object", "[1]", "top level"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    messages.clear();
    WriteText(File(), c.text);
    Store store(dir, Collect());
    // Each text gives exactly one message, so messages[0] is the report being checked.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(c.expected), std::string::npos) << messages[0];
  }
}

TEST_F(StoreTest, EarlierDamagedCopiesAreKept) {
  fs::create_directories(dir);
  const std::vector<std::string> texts = {"first {", "second [", "third \""};
  // Each round puts a new damaged file under the same name. The copy made for it must get a name
  // of its own, or it would overwrite the one from the round before.
  for (const auto& text : texts) {
    WriteText(File(), text);
    Store store(dir, Collect());
  }
  std::vector<std::string> kept;
  for (const auto& copy : DamagedCopies()) kept.push_back(ReadText(copy));
  // The listing comes in no fixed order; the three texts were chosen so that sorting gives first,
  // second, third.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"first {", "second [", "third \""}));
  EXPECT_EQ(messages.size(), 3u);
}

TEST_F(StoreTest, StoreJsonThatIsNoRegularFileIsSetAside) {
  const struct {
    const char* name;
    // Builds the thing at the path of store.json, which is free because the loop clears the
    // directory first. The folder is given an inner one, so it cannot be removed as an empty
    // directory.
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"directory", [](const fs::path& p) { fs::create_directories(p / "inner"); }},
      {"pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},  // must not hang the start
      // Too large to be saves; a sparse file, so nothing is written to make it.
      {"file of 1 GB", [](const fs::path& p) { std::ofstream(p) << "{"; fs::resize_file(p, 1ull << 30); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    messages.clear();
    c.make(File());
    Store store(dir, Collect());
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(DamagedCopies().size(), 1u);
    // Saving has to work straight away: the odd entry has left its place and a regular file takes
    // it, with no second report.
    store.SetInt("level", 1);
    store.Flush();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(File()));
  }
}

TEST_F(StoreTest, WriteFailureIsReportedOnceKeptAndRetried) {
  // A regular file where the save directory should be: nothing below it can be created.
  dir = root / "blocker" / "save";
  WriteText(root / "blocker", "not a directory");

  // Held in an optional so that the construction can run inside EXPECT_NO_THROW while the store
  // stays usable after it.
  std::optional<Store> store;
  EXPECT_NO_THROW(store.emplace(dir, Collect()));
  EXPECT_NO_THROW({
    store->SetInt("level", 5);
    for (int frame = 0; frame < 10; ++frame) store->Flush();
  });
  // Ten flushes fail in a row on the same cause, yet the list holds a single message.
  EXPECT_EQ(messages.size(), 1u) << "one report for a failing disk, not one per frame";
  EXPECT_EQ(store->GetInt("level"), 5);
  // The value stays readable and marked as unsaved, which is what lets a later flush try again.
  EXPECT_TRUE(store->HasUnsavedChanges());

  fs::remove(root / "blocker");
  // No value has been set since the failures; the flush must write on the strength of the change
  // still pending, and create both missing directories.
  store->Flush();
  EXPECT_FALSE(store->HasUnsavedChanges());
  EXPECT_EQ(Store(dir, Collect()).GetInt("level"), 5);
}

TEST_F(StoreTest, AKeeperTakesTheTextInsteadOfTheFileAndItsFailuresAreRetried) {
  Store store(dir, Collect());
  std::vector<std::string> kept;
  std::string refuse = "full";
  // Captures refuse by reference, so changing the variable changes the keeper's answer. Any text
  // it returns counts as a failure, an empty one as success.
  store.SetKeeper([&](const std::string& text) {
    kept.push_back(text);
    return refuse;
  });
  store.SetInt("level", 3);
  store.Flush();
  store.Flush();
  // Both flushes reached the keeper because the first refusal left the change unsaved, but the
  // repeated failure is reported once.
  EXPECT_EQ(kept.size(), 2u) << "refused, tried again";
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_TRUE(store.HasUnsavedChanges());
  // From now on the keeper returns an empty string and so accepts the text.
  refuse.clear();
  store.Flush();
  EXPECT_FALSE(store.HasUnsavedChanges());
  EXPECT_EQ(nlohmann::json::parse(kept.back())["level"], 3);
  EXPECT_FALSE(fs::exists(File())) << "the keeper, not the file";
}

TEST_F(StoreTest, FailedReplaceLeavesNoTemporaryAndIsRetried) {
  Store store(dir, Collect());
  // Made after the store has been opened; had it been there before, the constructor would have set
  // it aside and the flush would have met no obstacle.
  fs::create_directories(File() / "inner");  // a folder in the file's place is never replaced
  store.SetInt("level", 6);
  EXPECT_NO_THROW(store.Flush());
  EXPECT_NO_THROW(store.Flush());
  // Two failed flushes and one message, as the cause is the same both times.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("not a regular file"), std::string::npos) << messages[0];  // refused before any rename
  for (const auto& name : FileNames()) EXPECT_FALSE(name.starts_with("store.json.tmp")) << name;
  EXPECT_TRUE(store.HasUnsavedChanges());

  // With the folder gone the pending 6 can be written, without being set again.
  fs::remove_all(File());
  store.Flush();
  EXPECT_EQ(Store(dir, Collect()).GetInt("level"), 6);
}

TEST_F(StoreTest, ReportQuotesOnlyAnExcerptOfBadContent) {
  // One MiB, so a report that quoted the content in full would go far over the limit checked
  // below.
  const std::string big(1 << 20, 'x');
  const struct {
    const char* name;
    std::string text;
    const char* quoted;  // the start of the bad content, still shown
  } cases[] = {
      {"long string value", "{\"level\": \"" + big + "\"}", "\"xxxxxxxx"},
      {"long key", "{\"" + big + "\": \"3\"}", "\"xxxxxxxx"},
      {"long unterminated string", "{\"level\": \"" + big, "xxxxxxxx"},
      {"long number beyond double", "{\"level\": " + std::string(1 << 20, '9') + "e9}", "99999999"},
      {"long fraction", "{\"level\": 0." + std::string(1 << 20, '5') + "}", "0.555555"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    messages.clear();
    WriteText(File(), c.text);
    Store store(dir, Collect());
    ASSERT_EQ(messages.size(), 1u);
    // The limit allows for both paths and 400 characters more. The excerpt must still show how the
    // bad content starts, so cutting it out altogether fails as well.
    const std::string& m = messages[0];
    // The path appears twice (the file and its copy); what remains is the reason.
    EXPECT_LT(m.size(), 2 * File().string().size() + 400) << m.substr(0, 500);
    EXPECT_NE(m.find(c.quoted), std::string::npos) << m.substr(0, 500);
  }
}

// The range check works on a value that is valid JSON and a valid int but makes no sense to the
// caller. It is brought to the nearest bound, reported with its key and old value, and replaced in
// the store.
TEST_F(StoreTest, RangedReadGivesTheNearestSoundValueAndStoresIt) {
  const struct {
    const char* name;
    // nullopt stands for a key that was never set, which is different from a stored 0.
    std::optional<int> stored;
    int defaultValue, min, max;
    // Below the range gives the minimum, so -1 in 0 to INT_MAX becomes 0; above it gives the
    // maximum, so 11 in 0 to 10 becomes 10. A default is held to the range too: -4 becomes 0, but
    // without a report, as nothing stored was wrong.
    int expected;
    bool reported;
  } cases[] = {
      {"inside", 5, 0, 0, INT_MAX, 5, false},
      {"on the bounds", INT_MAX, 0, 0, INT_MAX, INT_MAX, false},
      {"below", -1, 0, 0, INT_MAX, 0, true},
      {"lowest int", INT_MIN, 0, 0, INT_MAX, 0, true},
      {"above", 11, 0, 0, 10, 10, true},
      {"missing", std::nullopt, 3, 0, 10, 3, false},
      {"missing, default outside", std::nullopt, -4, 0, 10, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    messages.clear();
    if (c.stored) {
      // Lives only in this block, so its destructor has written the value before the next store
      // opens.
      Store writer(dir, Collect());
      writer.SetInt("level", *c.stored);
    }
    {
      Store store(dir, Collect());
      EXPECT_EQ(store.GetInt("level", c.defaultValue, c.min, c.max), c.expected);
      // The same question again: the first read has already corrected the stored value, so there
      // is nothing left to report.
      EXPECT_EQ(store.GetInt("level", c.defaultValue, c.min, c.max), c.expected);
      ASSERT_EQ(messages.size(), c.reported ? 1u : 0u) << "reported once";
      if (c.reported) {
        EXPECT_NE(messages[0].find("\"level\""), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find(std::to_string(*c.stored)), std::string::npos) << messages[0];
      }
    }
    Store reopened(dir, Collect());
    // A default handed out for a missing key must not be saved, or a later change of the default
    // would have no effect.
    EXPECT_EQ(reopened.HasKey("level"), c.stored.has_value()) << "a missing key is not invented";
    if (c.stored) {
      EXPECT_EQ(reopened.GetInt("level", 12345), c.expected) << "the sound value is what is kept";
    }
    // A value out of range is not a damaged file, so no copy is set aside.
    EXPECT_TRUE(DamagedCopies().empty());
  }
}

TEST_F(StoreTest, CountersSaturateInsteadOfWrapping) {
  const struct {
    const char* name;
    std::optional<int> stored;
    // The stored value is brought into the range before delta is added, and the sum is held to it
    // again. So -7 with a minimum of 0 becomes 0 and then 1, while adding first would give -6 and
    // end at 0. At the other end 9 + 5 = 14 is cut to 10.
    int delta, min, max;
    int expected;
  } cases[] = {
      {"plain", 3, 1, INT_MIN, INT_MAX, 4},
      {"missing", std::nullopt, 1, 0, INT_MAX, 1},
      {"at the top", INT_MAX, 1, INT_MIN, INT_MAX, INT_MAX},
      {"next to the top", INT_MAX - 1, 5, 0, INT_MAX, INT_MAX},
      {"at the bottom", INT_MIN, -1, INT_MIN, INT_MAX, INT_MIN},
      {"to a lower cap", 9, 5, 0, 10, 10},
      {"from below the range", -7, 1, 0, INT_MAX, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Store store(dir, Collect());
    // The cases share one directory, and the store of the case before has saved its "n" on
    // destruction; without this the "missing" row would find a value.
    store.DeleteAll();
    if (c.stored) store.SetInt("n", *c.stored);
    EXPECT_EQ(store.AddInt("n", c.delta, c.min, c.max), c.expected);
    EXPECT_EQ(store.GetInt("n"), c.expected);
  }
  EXPECT_EQ(cw::SaturatingAdd(INT_MAX, 1), INT_MAX);
  EXPECT_EQ(cw::SaturatingAdd(INT_MIN, -1), INT_MIN);
  // The extremes cancel out: the true sum is -1 and fits, so it must not be held to either end.
  EXPECT_EQ(cw::SaturatingAdd(INT_MAX, INT_MIN), -1);
  EXPECT_EQ(cw::SaturatingAdd(2, 3), 5);
}

TEST_F(StoreTest, RunsSharingADirectoryNeverReportWriteFailures) {
  constexpr int kRuns = 4;
  std::vector<pid_t> children;
  for (int run = 0; run < kRuns; ++run) {
    // Real processes and not threads, so each run has its own store and process id and they meet
    // only in the directory.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Counted in the child's own memory, which the parent cannot see; the exit code carries the
      // result back.
      int reports = 0;
      {
        // The block around the store ends it before _exit, which runs no destructors, so a problem
        // in its last write would be counted too.
        Store store(dir, [&](std::string_view) { ++reports; });
        for (int i = 0; i < 200; ++i) {
          store.SetInt("level", i);
          store.SetInt("run" + std::to_string(run), i);
          store.Flush();
        }
      }
      _exit(reports == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child that was killed by a signal has no exit code, so WIFEXITED is asked first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a run reported a problem";
  }
  Store after(dir, Collect());
  // Every run sets level to 199 last, so whichever write comes last leaves that value.
  EXPECT_EQ(after.GetInt("level"), 199);
  EXPECT_TRUE(messages.empty());
  // After all runs have ended, none of their temporaries may be left behind.
  EXPECT_EQ(FileNames(), std::vector<std::string>{"store.json"});
}

TEST_F(StoreTest, OnlyTemporariesOfEndedRunsAreRemoved) {
  const pid_t ended = fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) _exit(0);
  // Waiting for the child makes sure that it has ended, so its id can stand for a run that is no
  // longer there.
  ASSERT_EQ(waitpid(ended, nullptr, 0), ended);

  fs::create_directories(dir);
  // The parent of the test process serves as the other run: it is a different process and is still
  // alive while the test waits on nothing from it.
  const std::string live = "store.json.tmp-" + std::to_string(getppid()) + "-0";  // a run still writing
  const std::string dead = "store.json.tmp-" + std::to_string(ended) + "-3";
  WriteText(dir / live, "{\"level\": 9");
  WriteText(dir / dead, "{\"level\": 8");
  // A name without a process id has no run it could belong to, and is removed like that of the
  // ended run.
  WriteText(dir / "store.json.tmp", "{\"level\": 7");
  WriteText(File(), "{\"level\": 2}");
  Store store(dir, Collect());
  EXPECT_EQ(store.GetInt("level"), 2);
  // Listed without any Flush, so opening the store alone must have done the tidying.
  std::vector<std::string> names = FileNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"store.json", live}));
  EXPECT_TRUE(messages.empty());
}

}  // namespace
