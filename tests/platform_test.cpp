// The POSIX side of the platform layer.
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/test_support.h"
#include "util/files.h"

using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Words come from the arguments after argv[0], cut at each byte up to 0x20, so "\t-W5\x01x" gives
// "-W5" and "x". Two blanks in a row or an empty argument give no empty word, and double quotes
// are ordinary bytes.
TEST(CommandWords, BytesUpToBlankSeparateWordsInsideArguments) {
    std::string a1 = "ab  cd";
    std::string a2 = "\t-W5\x01x";
    std::string a3 = "";
    std::string a4 = "\"q\"";
    // 0x82 and 0xa0 are negative where char is signed, and a signed comparison with the blank
    // would split there. Here they stay one word, 0x1f ends it, and 0x7f, above the blank, begins
    // the next.
    std::string a5 = std::string("\x82\xa0") + "\x1f" + "\x7f";
    char prog[] = "prog";
    // The array has no closing null pointer, so the count passed in is what bounds the walk. The
    // strings own the bytes and must outlive the calls; &a3[0] points at the terminator of the
    // empty string.
    char* argv[] = {prog, &a1[0], &a2[0], &a3[0], &a4[0], &a5[0]};
    std::vector<std::string> expected = {"ab", "cd", "-W5", "x", "\"q\"", "\x82\xa0", "\x7f"};
    EXPECT_EQ(platform::CommandWords(6, argv), expected);
    EXPECT_TRUE(platform::CommandWords(1, argv).empty());
}

// Whether each end signal is blocked in the calling thread.
std::string EndSignalsBlocked() {
    sigset_t mask;
    // With a null set the first argument is ignored: the call changes nothing and only reads the
    // calling thread's mask.
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    std::string blocked;
    // One letter per signal in the order SIGINT, SIGTERM, SIGHUP, so "nyn" means that only SIGTERM
    // is blocked.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) blocked += sigismember(&mask, signal) ? 'y' : 'n';
    return blocked;
}

TEST(StartThreadsWithoutInterrupts, NewThreadsBeginWithTheEndSignalsBlockedAndTheCallerGetsItsMaskBack) {
    // The caller's own mask, whatever it holds, comes back: here SIGTERM
    // blocked before.
    sigset_t term, before;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    // SIG_BLOCK adds SIGTERM to what is blocked already and saves the earlier mask in before,
    // which the test puts back further down.
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &term, &before), 0);
    std::string inThread, inCaller;
    std::thread worker;
    // A thread inherits the mask its creator has at that moment, so the signals must be blocked
    // while the callback runs. The worker is declared outside the callback so that it can be
    // joined after the call has returned.
    platform::StartThreadsWithoutInterrupts([&] {
        inCaller = EndSignalsBlocked();
        worker = std::thread([&] { inThread = EndSignalsBlocked(); });
    });
    // The join has to come before inThread is read, since the worker writes that string without a
    // lock.
    worker.join();
    // Read before the next line restores the mask of the test's start; afterwards it would no
    // longer show what StartThreadsWithoutInterrupts left behind.
    const std::string after = EndSignalsBlocked();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    EXPECT_EQ(inThread, "yyy");
    EXPECT_EQ(inCaller, "yyy");
    // SIGTERM is still blocked and the other two are open again. This expects SIGINT and SIGHUP to
    // have been unblocked when the test began.
    EXPECT_EQ(after, "nyn");

    // A start that throws gives the caller its mask back too.
    const std::string initial = EndSignalsBlocked();
    // The exception must also pass through to the caller unchanged in type, not be swallowed while
    // the mask is put back.
    EXPECT_THROW(platform::StartThreadsWithoutInterrupts([] { throw std::runtime_error("no thread"); }),
                 std::runtime_error);
    EXPECT_EQ(EndSignalsBlocked(), initial);
}

TEST(UsableProcessors, FollowTheAffinity) {
    // A thread bound to one processor, then to two where there are two: the
    // count follows; the thread gets its own set back.
    cpu_set_t own;
    // Process id 0 stands for the calling thread, so the affinity changes below touch this thread
    // and not those already running.
    ASSERT_EQ(::sched_getaffinity(0, sizeof own, &own), 0);
    EXPECT_EQ(platform::UsableProcessors(), static_cast<unsigned>(CPU_COUNT(&own)));
    std::vector<int> cpus;
    // Takes the two lowest processors of the thread's own set, because binding to one outside it
    // could be refused. With a single processor the list has one entry and the loop below runs
    // once.
    for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu) {
        if (CPU_ISSET(cpu, &own)) cpus.push_back(cpu);
    }
    for (std::size_t n = 1; n <= cpus.size(); ++n) {
        cpu_set_t some;
        // A cpu_set_t on the stack starts with indeterminate bits, so it is cleared before
        // processors are added.
        CPU_ZERO(&some);
        for (std::size_t i = 0; i < n; ++i) CPU_SET(cpus[i], &some);
        ASSERT_EQ(::sched_setaffinity(0, sizeof some, &some), 0);
        // The count is asked again after each change, so a value remembered from the first call
        // would fail here.
        EXPECT_EQ(platform::UsableProcessors(), n);
    }
    ASSERT_EQ(::sched_setaffinity(0, sizeof own, &own), 0);
}

// The order is LC_ALL, LC_CTYPE, LANG, and an empty value counts as not set. The first non-empty
// one decides alone: LC_ALL "C" gives false although both others name UTF-8.
TEST(LocaleIsUtf8, ReadsTheFirstSetVariable) {
    struct Case {
        const char* all;
        const char* ctype;
        const char* lang;
        bool utf8;
    };
    // The spellings "UTF-8" and "utf8" both count, and a modifier after the encoding, as in
    // "en_US.UTF-8@euro", does not hide it. With all three empty the answer is false.
    const Case cases[] = {
        {"C.UTF-8", "", "", true},      {"ja_JP.utf8", "", "", true},
        {"C", "C.UTF-8", "C.UTF-8", false}, {"", "ja_JP.UTF-8", "C", true},
        {"", "", "ja_JP.SJIS", false},  {"", "", "", false},
        {"POSIX", "", "", false},       {"", "", "en_US.UTF-8@euro", true},
    };
    for (const Case& c : cases) {
        ::setenv("LC_ALL", c.all, 1);
        ::setenv("LC_CTYPE", c.ctype, 1);
        ::setenv("LANG", c.lang, 1);
        // The three values are added to the message because the expected result alone would not
        // tell which row failed.
        EXPECT_EQ(platform::LocaleIsUtf8(), c.utf8) << c.all << "|" << c.ctype << "|" << c.lang;
    }
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_CTYPE");
    ::unsetenv("LANG");
}

// The number depends on the operation as well as on errno: EIO gives 161 for a read but 160 for a
// write. Different errno values can also share a number, as ENOSPC and EFBIG both give 101 for a
// write.
TEST(ErrorNumbers, MapErrnoToTheRunTimeErrorNumbers) {
    using platform::IoOp;
    struct Case {
        IoOp op;
        int native;
        int number;
    };
    const Case cases[] = {
        {IoOp::Open, ENOENT, 2},   {IoOp::Open, ENOTDIR, 3},  {IoOp::Open, EMFILE, 4},
        {IoOp::Open, EACCES, 5},   {IoOp::Delete, EPERM, 5},  {IoOp::Create, EROFS, 150},
        {IoOp::Read, EIO, 161},    {IoOp::Write, EIO, 160},   {IoOp::Write, ENOSPC, 101},
        {IoOp::Write, EFBIG, 101}, {IoOp::Rename, EXDEV, 17},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ErrorNumberOf(c.op, c.native), c.number) << c.native;
    }
}

TEST(FileExists, OnlyFilesThatOpenForReading) {
    TempDir dir;
    WriteFile(dir / "a.txt", "x");
    EXPECT_TRUE(util::FileExists(dir / "a.txt"));
    EXPECT_FALSE(util::FileExists(""));
    EXPECT_FALSE(util::FileExists(dir / "b.txt"));
    // On POSIX a plain open for reading succeeds on a directory, so success of the open alone is
    // not enough to report a file.
    EXPECT_FALSE(util::FileExists(dir.path()));
    // Here a regular file stands where a directory is needed, which makes the lookup fail with
    // ENOTDIR instead of ENOENT; the answer is false as well.
    EXPECT_FALSE(util::FileExists(dir / "a.txt/x"));
}

TEST(File, ReadAtReadsFromAPositionAndLeavesReadWhereItWas) {
    TempDir dir;
    WriteFile(dir / "d.bin", "0123456789");
    platform::File f;
    ASSERT_TRUE(f.OpenRead(dir / "d.bin"));
    struct Case {
        std::uint64_t position;
        std::size_t size;
        long count;
        std::string bytes;
    };
    // A read across the end is short: 5 bytes from position 8 of 10 give 2, "89". At or past the
    // end the count is 0 and not an error, even for the largest 64-bit position, which does not
    // fit a signed file offset.
    const Case cases[] = {
        {3, 4, 4, "3456"},  {0, 10, 10, "0123456789"}, {8, 5, 2, "89"},
        {10, 4, 0, ""},     {11, 4, 0, ""},             {std::uint64_t{1} << 40, 4, 0, ""},
        {~std::uint64_t{0}, 4, 0, ""},
    };
    char first[2] = {};
    // Moves the file's own position to 2 before the positioned reads, so that a ReadAt that shifts
    // it shows up in the next Read.
    ASSERT_EQ(f.Read(first, 2), 2);
    for (const Case& c : cases) {
        char buffer[16] = {};
        EXPECT_EQ(f.ReadAt(buffer, c.size, c.position), c.count) << c.position;
        // A negative count turned into size_t would become a huge length, so a failed read is
        // compared as an empty string.
        EXPECT_EQ(std::string(buffer, c.count > 0 ? static_cast<std::size_t>(c.count) : 0), c.bytes) << c.position;
    }
    // Read goes on after its own two bytes.
    char next[3] = {};
    ASSERT_EQ(f.Read(next, 3), 3);
    EXPECT_EQ(std::string(first, 2) + std::string(next, 3), "01234");

    // A pipe has no positions: no bytes at any, as at the end of a file.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Two bytes fit into the pipe's buffer, so the write returns although nobody is reading yet.
    ASSERT_EQ(::write(ends[1], "xy", 2), 2);
    ::close(ends[1]);
    platform::File pipe;
    // Opening the /dev/fd name gives the File a descriptor of its own. The name holds only while
    // ends[0] is open, so that one is closed after this line.
    ASSERT_TRUE(pipe.OpenRead("/dev/fd/" + std::to_string(ends[0])));
    ::close(ends[0]);
    char buffer[4];
    // The two bytes are waiting in the pipe, yet none are returned: a positioned read on a pipe
    // fails with ESPIPE, and ReadAt reports that as 0.
    EXPECT_EQ(pipe.ReadAt(buffer, sizeof buffer, 0), 0);
}

TEST(File, StartWriteBackKeepsWhatWasWritten) {
    // A file on a disk, a pipe, a device: started, or nothing to start;
    // never a failure, and the bytes stay as written.
    TempDir dir;
    const std::string bytes(100000, 'w');
    platform::File file;
    ASSERT_TRUE(file.Create(dir / "o.bin"));
    ASSERT_TRUE(file.WriteAll(bytes.data(), bytes.size()));
    // The two calls cover the 100000 bytes in halves, 0 to 49999 and 50000 to 99999; the third
    // asks for an empty range at the start.
    EXPECT_TRUE(file.StartWriteBack(0, 50000));
    EXPECT_TRUE(file.StartWriteBack(50000, 50000));
    EXPECT_TRUE(file.StartWriteBack(0, 0));
    // Written after the write-back calls to show that they leave the write position at the end:
    // the file must hold the 100000 bytes and then "end".
    ASSERT_TRUE(file.WriteAll("end", 3));
    EXPECT_TRUE(file.Sync());
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(testing_support::ReadFile(dir / "o.bin"), bytes + "end");

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    platform::File pipe;
    // The File opens the write end anew through its /dev/fd name, so ends[1] can be closed right
    // afterwards without cutting it off.
    ASSERT_TRUE(pipe.Create("/dev/fd/" + std::to_string(ends[1])));
    ::close(ends[1]);
    ASSERT_TRUE(pipe.WriteAll("xy", 2));
    EXPECT_TRUE(pipe.StartWriteBack(0, 2));
    EXPECT_TRUE(pipe.Close());
    char got[4] = {};
    // There is room for four bytes and exactly two arrive, so StartWriteBack neither took bytes
    // from the pipe nor added some.
    EXPECT_EQ(::read(ends[0], got, sizeof got), 2);
    ::close(ends[0]);

    platform::File null;
    ASSERT_TRUE(null.Create("/dev/null"));
    ASSERT_TRUE(null.WriteAll("xy", 2));
    EXPECT_TRUE(null.StartWriteBack(0, 2));
    EXPECT_TRUE(platform::File::Discarding().StartWriteBack(0, 2));
}

TEST(ProgramDirectory, UpToTheLastSlash) {
    // The slash stays on the result, so a file name can be appended directly. Without a slash in
    // the path the result is empty, not "./".
    EXPECT_EQ(util::ProgramDirectory("/usr/local/bin/mojixy"), "/usr/local/bin/");
    EXPECT_EQ(util::ProgramDirectory("mojixy"), "");
    EXPECT_EQ(util::ProgramDirectory(""), "");
    // A UTF-8 path never loses a separator to a Shift-JIS lead byte.
    EXPECT_EQ(util::ProgramDirectory("/home/\xe3\x81\x82/\x81/prog"), "/home/\xe3\x81\x82/\x81/");
    // With no argv[0] to go by, the path has to come from the system; it must be absolute and name
    // a file that can be opened.
    std::string self = platform::ProgramPath(nullptr);
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(self[0], '/');
    EXPECT_TRUE(util::FileExists(self));
}

TEST(FindFileIgnoringCase, ExactNameFirstThenEachComponentIgnoringCase) {
    TempDir dir;
    ASSERT_EQ(std::system(("mkdir -p '" + dir.path() + "/Fonts/sub'").c_str()), 0);
    // These pairs differ only in case, so the test needs a file system that keeps them apart. 'G'
    // (0x47) sorts before 'g' (0x67), which makes Gothic.qs1 the first match for GOTHIC.qs1.
    WriteFile(dir / "Fonts/gothic.qs1", "g");
    WriteFile(dir / "Fonts/Gothic.qs1", "G");
    WriteFile(dir / "Fonts/MINCHO.qs1", "M");
    WriteFile(dir / "Fonts/mincho.qs1", "m");
    // Exact name first.
    EXPECT_EQ(platform::FindFileIgnoringCase(dir / "Fonts/mincho.qs1"), dir / "Fonts/mincho.qs1");
    // Otherwise the first match in byte order, component by component.
    EXPECT_EQ(platform::FindFileIgnoringCase(dir / "FONTS/GOTHIC.qs1"), dir / "Fonts/Gothic.qs1");
    // The "." component stays in the result as it was written, while the names around it take the
    // spelling found on disk.
    EXPECT_EQ(platform::FindFileIgnoringCase(dir / "fonts/./MINCHO.QS1"), dir / "Fonts/./MINCHO.qs1");
    // Nothing matches: the name as given.
    EXPECT_EQ(platform::FindFileIgnoringCase(dir / "FONTS/NONE.qs1"), dir / "FONTS/NONE.qs1");
}

TEST(OpenReadIgnoringCase, KeepsTheFileTheSearchOpened) {
    TempDir dir;
    ASSERT_EQ(std::system(("mkdir -p '" + dir.path() + "/Fonts/GOTHIC.qs2'").c_str()), 0);
    WriteFile(dir / "Fonts/gothic.qs1", "g");
    WriteFile(dir / "Fonts/Gothic.qs1", "G");
    WriteFile(dir / "Fonts/mincho.qs1", "m");
    struct Case {
        std::string path;
        bool opens;
        std::string found;
        std::string content;
    };
    const Case cases[] = {
        {dir / "Fonts/mincho.qs1", true, dir / "Fonts/mincho.qs1", "m"},   // the exact name
        {dir / "FONTS/GOTHIC.qs1", true, dir / "Fonts/Gothic.qs1", "G"},   // the first in byte order
        {dir / "FONTS/MINCHO.QS1", true, dir / "Fonts/mincho.qs1", "m"},
        {dir / "FONTS/GOTHIC.qs2", false, dir / "FONTS/GOTHIC.qs2", ""},  // a directory only
        {dir / "FONTS/NONE.qs1", false, dir / "FONTS/NONE.qs1", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        platform::File file;
        // Each row starts with gothic.qs1 open at its beginning. Its content "g" differs from that
        // of each file a row should open, so one byte tells which file is held.
        ASSERT_TRUE(file.OpenRead(dir / "Fonts/gothic.qs1"));  // left as it was where none opens
        // The preset value shows that found is written on failure too: it then holds the path as
        // given.
        std::string found = "before";
        EXPECT_EQ(platform::OpenReadIgnoringCase(c.path, file, found), c.opens);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(platform::FindFileIgnoringCase(c.path), c.found);
        char byte = 0;
        // Reading one byte also proves that the file is open and stands at its start, both after a
        // successful search and after a failed one.
        ASSERT_EQ(file.Read(&byte, 1), 1);
        EXPECT_EQ(std::string(1, byte), c.opens ? c.content : "g");
    }
}

TEST(FindFileIgnoringCase, GoesOnWhereAMatchLeadsNowhere) {
    // FONTS matches Fonts and fonts; only the second holds the file, and in
    // it a directory GOTHIC.qs1 comes before the file gothic.qs1.
    TempDir dir;
    // Fonts sorts before fonts, so a search that settled on the first matching directory would
    // miss gothic.qs1. It has to come back and try the second.
    ASSERT_EQ(std::system(("mkdir -p '" + dir.path() + "/Fonts' '" + dir.path() + "/fonts/GOTHIC.qs1'").c_str()), 0);
    WriteFile(dir / "Fonts/mincho.qs1", "m");
    WriteFile(dir / "fonts/gothic.qs1", "g");
    EXPECT_EQ(platform::FindFileIgnoringCase(dir / "FONTS/GOTHIC.qs1"), dir / "fonts/gothic.qs1");
    EXPECT_EQ(platform::FindFileIgnoringCase(dir / "FONTS/MINCHO.QS1"), dir / "Fonts/mincho.qs1");
    // A name relative to the current directory.
    const std::string before = platform::CurrentDirectory();
    // The relative results below must stay relative, with no "./" in front. The working directory
    // belongs to the whole process, so it is set back at the end.
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    EXPECT_EQ(platform::FindFileIgnoringCase("FONTS/GOTHIC.qs1"), "fonts/gothic.qs1");
    EXPECT_EQ(platform::FindFileIgnoringCase("FONTS/NONE.qs1"), "FONTS/NONE.qs1");
    ASSERT_EQ(::chdir(before.c_str()), 0);
}

TEST(LocateFontBase, BesideTheProgramOnlyForNamesWithoutDirectory) {
    TempDir dir;
    ASSERT_EQ(std::system(("mkdir -p '" + dir.path() + "/work' '" + dir.path() + "/prog/sub' '" + dir.path() +
                           "/share/moji/sub'").c_str()),
              0);
    WriteFile(dir / "prog/gothic.qs1", "g");
    WriteFile(dir / "prog/sub/mincho.qs1", "m");
    WriteFile(dir / "work/mincho.qs1", "m");
    // The installed fonts' folder of a program in prog/: share/moji/ beside it.
    WriteFile(dir / "share/moji/gothic.qs1", "g");
    // This font also lies in work/, the current directory, so the MINCHO row shows which place
    // wins.
    WriteFile(dir / "share/moji/mincho.qs1", "m");
    WriteFile(dir / "share/moji/Kaisho.qs1", "k");
    WriteFile(dir / "share/moji/sub/maru.qs1", "r");
    const std::string prog = dir / "prog/";
    const std::string before = platform::CurrentDirectory();
    ASSERT_EQ(::chdir((dir / "work").c_str()), 0);
    struct Case {
        std::string name;
        std::string located;
    };
    // The result is a base name without extension and keeps the spelling asked for: GOTHIC is
    // found as gothic.qs1, yet the answer is prog/ plus "GOTHIC".
    const Case cases[] = {
        {"GOTHIC", prog + "GOTHIC"},    // beside the program before the installed folder, found ignoring case
        {"MINCHO", "MINCHO"},           // the current directory first
        {"KAISHO", dir / "share/moji/KAISHO"},  // the installed folder last
        {"NONE", "NONE"},               // nowhere: as given
        {"sub/MINCHO", "sub/MINCHO"},   // a directory: never beside the program
        {"sub/MARU", "sub/MARU"},       // nor in the installed folder
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(util::LocateFontBase(c.name, prog), c.located) << c.name;
    // Without a program directory, nothing beside it nor installed.
    EXPECT_EQ(util::LocateFontBase("GOTHIC", ""), "GOTHIC");
    // The installed folder is derived from the program's directory, so without one KAISHO is not
    // found there and comes back as given.
    EXPECT_EQ(util::LocateFontBase("KAISHO", ""), "KAISHO");
    ASSERT_EQ(::chdir(before.c_str()), 0);
}

TEST(InstalledFolders, FromTheProgramsDirectory) {
    struct Case {
        std::string programDirectory;
        std::string fonts;
        std::string system;
    };
    // The last directory name is dropped and share/moji/ or etc/moji/ appended, so /usr/local/bin/
    // leads to /usr/local/share/moji/. For /usr/ alone the configuration lies in /etc/moji/ and
    // not below /usr. The work is on the text; these folders need not exist.
    const Case cases[] = {
        {"/usr/bin/", "/usr/share/moji/", "/etc/moji/"},  // the package
        {"/usr/local/bin/", "/usr/local/share/moji/", "/usr/local/etc/moji/"},
        {"/opt/my moji/bin/", "/opt/my moji/share/moji/", "/opt/my moji/etc/moji/"},
        {"/home/u/build/bin/", "/home/u/build/share/moji/", "/home/u/build/etc/moji/"},
        {"bin/", "share/moji/", "etc/moji/"},       // a relative program path
        {"./", "./../share/moji/", "./../etc/moji/"},  // no name to go above: ".." it is
        {"../", "../../share/moji/", "../../etc/moji/"},
        {"/", "/../share/moji/", "/../etc/moji/"},
        {"", "", ""},  // no program path: no installed layout
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.programDirectory);
        EXPECT_EQ(util::InstalledFontFolder(c.programDirectory), c.fonts);
        EXPECT_EQ(util::SystemConfigurationFolder(c.programDirectory), c.system);
    }
}

TEST(InstalledFolders, ConfigurationPathsAndTheirList) {
    // The order is the order of the results, and the first entry has a special role: it is the
    // program's own folder, the only one used for a name with a directory.
    const std::vector<std::string> folders = {"/p/bin/", "/h/.config/moji/", "/p/etc/moji/"};
    using Paths = std::vector<std::string>;
    EXPECT_EQ(util::ConfigurationPaths("my.cfg", folders),
              (Paths{"/p/bin/my.cfg", "/h/.config/moji/my.cfg", "/p/etc/moji/my.cfg"}));
    // A name with a directory, and none, only where the program lies.
    EXPECT_EQ(util::ConfigurationPaths("sub/my.cfg", folders), (Paths{"/p/bin/sub/my.cfg"}));
    EXPECT_EQ(util::ConfigurationPaths("", folders), (Paths{"/p/bin/"}));
    // Commas stand between the places except before the last, which gets "or".
    EXPECT_EQ(util::ListOfPlaces({"a"}), "a");
    EXPECT_EQ(util::ListOfPlaces({"a", "b"}), "a or b");
    EXPECT_EQ(util::ListOfPlaces({"a", "b", "c"}), "a, b or c");
}

TEST(Files, RenameReplaceRemove) {
    TempDir dir;
    WriteFile(dir / "a", "1");
    WriteFile(dir / "b", "2");
    // The target b exists already and is overwritten. The source name a is gone afterwards, which
    // the failing rename below relies on.
    EXPECT_TRUE(platform::ReplaceFile(dir / "a", dir / "b"));
    EXPECT_EQ(testing_support::ReadFile(dir / "b"), "1");
    EXPECT_FALSE(platform::RenameFile(dir / "a", dir / "c"));
    // Asked straight after the failed rename, with no other file operation between that could
    // replace the error. The missing source gives 2, the number for ENOENT.
    EXPECT_EQ(platform::LastErrorNumber(platform::IoOp::Rename), 2);
    EXPECT_TRUE(platform::RemoveFile(dir / "b"));
    EXPECT_FALSE(platform::RemoveFile(dir / "b"));
}

}  // namespace
