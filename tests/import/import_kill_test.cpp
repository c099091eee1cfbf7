// An import killed while it runs: the records it has counted in its progress
// are in the file when it is opened again, in the order of the input, each
// with its key, and nothing of a record it had not finished.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <thread>

#include "import_fixture.h"
#include "records/record_file.h"
#include "support/scripted_ui.h"

namespace lumden::testing {
namespace {

// Writes every count the progress shows into a pipe, as it is shown.
class CountingUi : public ScriptedUi {
 public:
  explicit CountingUi(int fd) : fd_(fd) {}
  void progress(const std::string&, std::int64_t done, std::int64_t) override {
    if (done > 0 && ::write(fd_, &done, sizeof done) != sizeof done) _exit(3);
  }

 private:
  int fd_;
};

class ImportKill : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    settings("imp_fldnst_val(\"#\")\nimp_vsl_flag\nhas_dic(\"title\")\n");
    std::string many;
    for (int i = 1; i <= kRecords; ++i) many += "#record\n#title: T" + std::to_string(i) + "\n#year: 1999\n";
    write("many.txt", many);
  }

  // Runs the import in a child killed after the delay; the last count it
  // showed, 0 for none (-1: it ended before the kill).
  std::int64_t killed_run(std::chrono::milliseconds delay) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      // The child never returns into the test: whatever happens, it ends here.
      ::close(fds[0]);
      try {
        CountingUi counting(fds[1]);
        import({"many.txt"});
      } catch (...) {
        _exit(2);
      }
      _exit(0);
    }
    ::close(fds[1]);
    std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::int64_t last = 0, count = 0;
    while (::read(fds[0], &count, sizeof count) == sizeof count) last = count;
    ::close(fds[0]);
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      return -1;
    }
    return last;
  }

  static constexpr int kRecords = 40000;
};

TEST_F(ImportKill, EveryCountedRecordSurvivesAndNoneIsHalfStored) {
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<int> delay(100, 1100);
  for (int trial = 0; trial < 5; ++trial) {
    std::filesystem::remove(path("books.dba"));
    std::filesystem::remove(path("books.dba-journal"));
    const int ms = delay(random);
    SCOPED_TRACE("killed after " + std::to_string(ms) + " ms");
    const std::int64_t told = killed_run(std::chrono::milliseconds(ms));
    if (!exists("books.dba")) {
      EXPECT_EQ(told, 0);  // killed before the file was made
      continue;
    }
    const std::vector<std::string> records = stored();
    const std::int64_t kept = static_cast<std::int64_t>(records.size());
    if (told < 0) {
      EXPECT_EQ(kept, kRecords);
    }
    EXPECT_GE(kept, told);
    // The records are the input's first ones, whole, in its order.
    for (std::int64_t i = 0; i < kept; ++i)
      ASSERT_EQ(records[static_cast<std::size_t>(i)], "text | title=T" + std::to_string(i + 1) + " | year=1999");
    // Each has its key in the title dictionary, which holds no other key.
    records::OpenRecordFile file;
    auto titles = records::record_tree("title");
    if (kept == 0 && !titles) continue;
    ASSERT_TRUE(titles);
    EXPECT_EQ(extdb::bt_key_count(DbSelector::bib, *titles), kept);
    for (std::int64_t i = 1; i <= kept; ++i)
      ASSERT_TRUE(extdb::key_search(DbSelector::bib, *titles, "T" + std::to_string(i))) << "T" << i;
  }
}

}  // namespace
}  // namespace lumden::testing
