#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/Store.h"

namespace fs = std::filesystem;
using cw::Store;

namespace {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "cw-store-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    dir = root / "save";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  Store::LogCallback Collect() {
    return [this](std::string_view line) { messages.emplace_back(line); };
  }
  fs::path File() const { return dir / "store.json"; }

  static void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<fs::path> DamagedCopies() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().filename().string().starts_with("store.json.damaged")) found.push_back(entry.path());
    return found;
  }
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
    EXPECT_EQ(reopened.GetInt(e.key, 12345), e.value) << e.key;
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(StoreTest, DestructorWritesUnflushedValues) {
  { Store(dir, Collect()).SetInt("level", 4); }
  EXPECT_EQ(Store(dir, Collect()).GetInt("level"), 4);
}

TEST_F(StoreTest, CreatesMissingDirectories) {
  dir = root / "a" / "b" / "c";
  { Store(dir, Collect()).SetInt("level", 2); }
  EXPECT_TRUE(fs::is_regular_file(File()));
  EXPECT_TRUE(messages.empty());
}

TEST_F(StoreTest, DefaultsHasKeyAndDeletion) {
  Store store(dir, Collect());
  EXPECT_EQ(store.GetInt("level"), 0);
  EXPECT_EQ(store.GetInt("level", -7), -7);
  EXPECT_FALSE(store.HasKey("level"));

  store.SetInt("level", 0);  // a stored zero is still a key
  EXPECT_TRUE(store.HasKey("level"));
  EXPECT_EQ(store.GetInt("level", -7), 0);

  store.SetInt("other", 3);
  store.DeleteKey("level");
  store.DeleteKey("never set");
  EXPECT_FALSE(store.HasKey("level"));
  EXPECT_EQ(store.GetInt("level", -7), -7);
  EXPECT_EQ(store.GetInt("other"), 3);
  store.Flush();
  {
    Store reopened(dir, Collect());
    EXPECT_FALSE(reopened.HasKey("level"));
    EXPECT_EQ(reopened.GetInt("other"), 3);
  }

  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("other"));
  store.Flush();
  EXPECT_FALSE(Store(dir, Collect()).HasKey("other"));
}

TEST_F(StoreTest, FlushWritesOnlyAfterAChange) {
  Store store(dir, Collect());
  store.Flush();
  EXPECT_FALSE(fs::exists(File())) << "nothing was set";

  store.SetInt("level", 1);
  EXPECT_TRUE(store.HasUnsavedChanges());
  store.Flush();
  EXPECT_FALSE(store.HasUnsavedChanges());

  // With the file removed behind the store's back, only a real change may bring it back.
  fs::remove(File());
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

  EXPECT_EQ(FileNames(), std::vector<std::string>{"store.json"});
  const auto doc = nlohmann::json::parse(ReadText(File()));
  EXPECT_EQ(doc, nlohmann::json({{"coins", 10}, {"level", 4}}));
  EXPECT_TRUE(messages.empty());
}

TEST_F(StoreTest, HandWrittenFileWithBoundaryValuesIsTrusted) {
  fs::create_directories(dir);
  WriteText(File(), " {\"top\": 2147483647, \"bottom\": -2147483648, \"plain\": 0}\n");
  Store store(dir, Collect());
  EXPECT_EQ(store.GetInt("top"), INT_MAX);
  EXPECT_EQ(store.GetInt("bottom"), INT_MIN);
  EXPECT_TRUE(store.HasKey("plain"));
  EXPECT_TRUE(messages.empty());
}

struct DamagedCase {
  const char* name;
  const char* text;
};

const DamagedCase kDamaged[] = {
    {"truncated", "{\"level\": 3,"},
    {"empty", ""},
    {"garbage", "\x01\x02\xff not json"},
    {"array", "[1, 2, 3]"},
    {"number", "5"},
    {"string value", "{\"level\": \"3\", \"coins\": 1}"},
    {"fraction", "{\"coins\": 1, \"level\": 3.5}"},
    {"integral float", "{\"level\": 3.0}"},
    {"boolean", "{\"level\": true}"},
    {"null", "{\"level\": null}"},
    {"nested object", "{\"level\": {\"value\": 3}}"},
    {"above int", "{\"level\": 2147483648}"},
    {"below int", "{\"level\": -2147483649}"},
    {"above int64", "{\"level\": 99999999999999999999999}"},
};

TEST_F(StoreTest, DamagedFileIsSetAsideReportedOnceAndReplaced) {
  for (const auto& c : kDamaged) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    messages.clear();
    WriteText(File(), c.text);
    {
      Store store(dir, Collect());
      EXPECT_FALSE(store.HasKey("level"));
      EXPECT_FALSE(store.HasKey("coins")) << "a damaged file is not trusted in part";
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find(File().string()), std::string::npos) << messages[0];

      const auto copies = DamagedCopies();
      ASSERT_EQ(copies.size(), 1u);
      EXPECT_EQ(ReadText(copies[0]), c.text);
      EXPECT_FALSE(fs::exists(File()));

      store.Flush();  // nothing changed: no write, no second report
      store.SetInt("level", 8);
      store.Flush();
    }
    EXPECT_EQ(messages.size(), 1u);
    Store reopened(dir, Collect());
    EXPECT_EQ(reopened.GetInt("level"), 8);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(DamagedCopies().size(), 1u);
  }
}

TEST_F(StoreTest, ReportNamesWhatWasWrong) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"{\"level\": 3,", "line 1, column"},
      {"{\"level\": \"3\"}", "\"level\""},
      {"{\"level\": 2147483648}", "int range"},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    messages.clear();
    WriteText(File(), c.text);
    Store store(dir, Collect());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(c.expected), std::string::npos) << messages[0];
  }
}

TEST_F(StoreTest, EarlierDamagedCopiesAreKept) {
  fs::create_directories(dir);
  const std::vector<std::string> texts = {"first {", "second [", "third \""};
  for (const auto& text : texts) {
    WriteText(File(), text);
    Store store(dir, Collect());
  }
  std::vector<std::string> kept;
  for (const auto& copy : DamagedCopies()) kept.push_back(ReadText(copy));
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"first {", "second [", "third \""}));
  EXPECT_EQ(messages.size(), 3u);
}

TEST_F(StoreTest, StoreJsonThatIsADirectoryIsSetAside) {
  fs::create_directories(File() / "inner");
  Store store(dir, Collect());
  EXPECT_EQ(messages.size(), 1u);
  store.SetInt("level", 1);
  store.Flush();
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_TRUE(fs::is_regular_file(File()));
}

TEST_F(StoreTest, WriteFailureIsReportedOnceKeptAndRetried) {
  // A regular file where the save directory should be: nothing below it can be created.
  dir = root / "blocker" / "save";
  WriteText(root / "blocker", "not a directory");

  std::optional<Store> store;
  EXPECT_NO_THROW(store.emplace(dir, Collect()));
  EXPECT_NO_THROW({
    store->SetInt("level", 5);
    for (int frame = 0; frame < 10; ++frame) store->Flush();
  });
  EXPECT_EQ(messages.size(), 1u) << "one report for a failing disk, not one per frame";
  EXPECT_EQ(store->GetInt("level"), 5);
  EXPECT_TRUE(store->HasUnsavedChanges());

  fs::remove(root / "blocker");
  store->Flush();
  EXPECT_FALSE(store->HasUnsavedChanges());
  EXPECT_EQ(Store(dir, Collect()).GetInt("level"), 5);
}

TEST_F(StoreTest, FailedReplaceLeavesNoTemporaryAndIsRetried) {
  Store store(dir, Collect());
  fs::create_directories(File() / "inner");  // rename cannot replace a non-empty directory
  store.SetInt("level", 6);
  EXPECT_NO_THROW(store.Flush());
  EXPECT_NO_THROW(store.Flush());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("rename"), std::string::npos) << messages[0];
  EXPECT_FALSE(fs::exists(dir / "store.json.tmp"));
  EXPECT_TRUE(store.HasUnsavedChanges());

  fs::remove_all(File());
  store.Flush();
  EXPECT_EQ(Store(dir, Collect()).GetInt("level"), 6);
}

}  // namespace
