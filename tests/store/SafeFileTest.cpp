// The one writer and reader of the game's files: a write never goes through a planted link,
// never replaces what is not a regular file, and never loses the old content when it fails; a
// read takes only regular files of a bounded size, and never hangs on a pipe.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "engine/core/SafeFile.h"

namespace fs = std::filesystem;
using cw::SafeFile;

namespace {

// Gives an empty string when the file cannot be opened, so a missing file and an empty one look
// alike here.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream is destroyed at the end of the statement, which closes the file, so the
// text can be read on the next line.
void Put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary | std::ios::trunc) << text; }

struct SafeFileTest : ::testing::Test {
  // Must stay ahead of the two paths below: members are initialised in the order they are
  // declared, and both paths are built from dir.
  cwtest::TempDir dir;
  fs::path target = dir.path() / "file.json";
  fs::path victim = dir.path() / "victim";
  void SetUp() override {
    Put(target, "old");
    Put(victim, "keep");
  }
};

TEST_F(SafeFileTest, ReplacesTheFileAndLeavesNoTemporary) {
  EXPECT_EQ(SafeFile::Write(target, "new"), "");
  EXPECT_EQ(Slurp(target), "new");
  int entries = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path())) ++entries;
  // The two are target and victim from SetUp; a third entry would be a left-over of the write.
  EXPECT_EQ(entries, 2) << "a temporary was left behind";
}

TEST_F(SafeFileTest, NeverWritesThroughALinkPlantedAtATemporaryName) {
  // Every name this process could pick for its next writes, each a link to the victim.
  for (int n = 0; n < 2000; ++n)
    fs::create_symlink(victim, dir.path() / ("file.json.tmp-" + std::to_string(::getpid()) + "-" + std::to_string(n)));
  const std::string error = SafeFile::Write(target, "new");
  // Write may give up or find a free name, and both are accepted. What must hold either way is
  // that the victim is untouched and the target is wholly old or wholly new.
  EXPECT_EQ(Slurp(victim), "keep");
  if (error.empty()) {
    EXPECT_EQ(Slurp(target), "new");
  } else {
    EXPECT_EQ(Slurp(target), "old") << error;
  }
}

TEST_F(SafeFileTest, RefusesATargetThatIsNotARegularFile) {
  const fs::path fifo = dir.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const fs::path device = dir.path() / "device";
  fs::create_symlink("/dev/null", device);
  const fs::path folder = dir.path() / "folder";
  fs::create_directory(folder);
  struct Row {
    const char* name;
    fs::path path;
    fs::file_type type;
  } rows[] = {{"a FIFO", fifo, fs::file_type::fifo},
              {"a device (through a link)", device, fs::file_type::character},
              {"a folder", folder, fs::file_type::directory}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_NE(SafeFile::Write(r.path, "new"), "");
    // fs::status follows links, so the device row reports the type of /dev/null itself; a link
    // replaced by a file would show as regular.
    EXPECT_EQ(fs::status(r.path).type(), r.type) << "it was replaced";
  }
}

TEST_F(SafeFileTest, AWriteErrorIsReportedAndTheOldContentKept) {
  // A file size limit makes the write fail as a full device would.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // write fail with an error that can be reported.
    signal(SIGXFSZ, SIG_IGN);
    // Four bytes are allowed, far fewer than the 100000 written below.
    rlimit limit{4, 4};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string error = SafeFile::Write(target, std::string(100000, 'x'));
    // Leaves without running destructors, so the child's copy of the fixture does not clean up the
    // folder the parent still checks.
    _exit(error.find("write") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was not reported";
  EXPECT_EQ(Slurp(target), "old");
}

TEST_F(SafeFileTest, AReadOnlyFolderIsReportedAndTheOldContentKept) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  // Without write permission on the folder no new name can be made in it, though the files inside
  // can still be opened.
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  const std::string error = SafeFile::Write(target, "new");
  // Given back before the checks, so that the folder can be cleaned up whatever they find.
  fs::permissions(dir.path(), fs::perms::owner_all);
  EXPECT_NE(error, "");
  EXPECT_EQ(Slurp(target), "old");
}

TEST_F(SafeFileTest, ALinkedTargetIsWrittenWhereTheLinkPoints) {
  const fs::path link = dir.path() / "link.json";
  fs::create_symlink(target, link);
  EXPECT_EQ(SafeFile::Write(link, "new"), "");
  // Had the new file been put in place of the link, reading through link.json would still give
  // "new", so the link itself is checked too.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Slurp(target), "new");
}

TEST_F(SafeFileTest, ReadsOnlyRegularFilesOfBoundedSize) {
  const fs::path fifo = dir.path() / "fifo";
  // Nobody opens the other end, so a plain blocking open for reading would wait here for ever.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const fs::path zero = dir.path() / "zero";
  fs::create_symlink("/dev/zero", zero);
  Put(dir.path() / "big", std::string(2000, 'x'));
  struct Row {
    const char* name;
    fs::path path;
    std::string error;  // part of the message
  } rows[] = {{"a FIFO, without a writer", fifo, "not a regular file"},
              {"a device without end", zero, "not a regular file"},
              {"a folder", dir.path(), "a folder"},
              {"larger than the cap", dir.path() / "big", "larger than 1000 bytes"},
              {"missing", dir.path() / "none", "No such file"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Filled beforehand to show that a failed read empties the output and leaves no earlier
    // content for the caller to mistake for the file's.
    std::string out = "stale";
    const std::string error = SafeFile::Read(r.path, out, 1000);
    // Only a part of the message is compared, so the wording around it may change.
    EXPECT_NE(error.find(r.error), std::string::npos) << error;
    EXPECT_EQ(out, "");
  }
  std::string out;
  // The same cap of 1000 bytes lets the three-byte file through.
  EXPECT_EQ(SafeFile::Read(target, out, 1000), "");
  EXPECT_EQ(out, "old");
}

}  // namespace
