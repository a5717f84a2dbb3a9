#include "files/outfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

/* A fresh folder for each test, removed with everything in it. */
class OutFile : public testing::Test
{
  protected:
    std::string dir;

    void SetUp() override
    {
        char tmpl[] = "/tmp/outfile-test.XXXXXX";
        // mkdtemp writes the chosen name over the X's, so the template has to be a writable array.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        // rm takes away the links themselves and does not follow them, so what they point to
        // outside the folder stays.
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    std::string path(const char *name) const
    {
        return dir + "/" + name;
    }
    void put(const char *name, const std::string &text) const
    {
        FILE *fp = fopen(path(name).c_str(), "w");
        // A failure here returns from put only; the calling test goes on and fails at its later
        // checks.
        ASSERT_NE(fp, nullptr);
        fputs(text.c_str(), fp);
        fclose(fp);
    }
    // Follows links, so a link reads as the text of its target. A missing file gives a text that
    // no test writes, which keeps it apart from an empty one.
    std::string get(const char *name) const
    {
        std::string s;
        FILE *fp = fopen(path(name).c_str(), "r");
        int c;

        if (fp == nullptr)
            return "(missing)";
        while ((c = getc(fp)) != EOF)
            s += (char)c;
        fclose(fp);
        return s;
    }
    std::set<std::string> names() const
    {
        std::set<std::string> found;
        DIR *d = opendir(dir.c_str());
        struct dirent *e;

        while ((e = readdir(d)) != nullptr)
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                found.insert(e->d_name);
        closedir(d);
        return found;
    }
    // lstat reports a link as a link, where stat would describe its target. A missing name gives
    // 0, which is no file type at all.
    mode_t modeof(const char *name) const
    {
        struct stat st;

        return lstat(path(name).c_str(), &st) == 0 ? st.st_mode : 0;
    }
};

/* Writes text to name through an outfile; returns what close returned. */
int writeout(const std::string &name, const std::string &text)
{
    outfile out;
    FILE *fp = out.open(name.c_str());

    // -1 keeps a failed open apart from a failed close, for which the tests expect a value above
    // 0.
    if (fp == nullptr)
        return -1;
    fputs(text.c_str(), fp);
    return out.close();
}

TEST_F(OutFile, ReplacesAFileKeepingItsPermissionBitsAndOwner)
{
    struct stat st;
    /* Only root may give a file to another user. */
    bool root = geteuid() == 0;

    put("t.map", "OLD\n");
    // Under the usual umask of 022 a new file would get 0644, so finding 0640 afterwards shows
    // that the bits were carried over.
    chmod(path("t.map").c_str(), 0640);
    if (root) {
        ASSERT_EQ(chown(path("t.map").c_str(), 4321, 4321), 0);
    }
    EXPECT_EQ(writeout(path("t.map"), "NEW\n"), 0);
    EXPECT_EQ(get("t.map"), "NEW\n");
    EXPECT_EQ(modeof("t.map") & 07777, 0640u);
    EXPECT_EQ(names(), std::set<std::string>{"t.map"});
    ASSERT_EQ(stat(path("t.map").c_str(), &st), 0);
    if (root) {
        EXPECT_EQ(st.st_uid, 4321u);
    }
}

TEST_F(OutFile, NewFileTakesTheUmask)
{
    // The umask takes 027 from 0666 and leaves 0640; a file still carrying the 0600 that mkstemp
    // gives would fail here. The mask belongs to the whole process, so it is put back before the
    // checks.
    mode_t old = umask(027);
    EXPECT_EQ(writeout(path("n.map"), "NEW\n"), 0);
    umask(old);
    EXPECT_EQ(get("n.map"), "NEW\n");
    EXPECT_EQ(modeof("n.map") & 07777, 0640u);
}

TEST_F(OutFile, SymbolicLinkStaysALink)
{
    put("real.map", "OLD\n");
    // The target is relative, so it counts from the folder of the link and not from the working
    // directory.
    ASSERT_EQ(symlink("real.map", path("link.map").c_str()), 0);
    ASSERT_EQ(symlink("nowhere.map", path("dangling.map").c_str()), 0);

    EXPECT_EQ(writeout(path("link.map"), "NEW\n"), 0);
    EXPECT_TRUE(S_ISLNK(modeof("link.map")));
    EXPECT_EQ(get("real.map"), "NEW\n");

    EXPECT_EQ(writeout(path("dangling.map"), "NEW\n"), 0);
    EXPECT_TRUE(S_ISLNK(modeof("dangling.map")));
    EXPECT_EQ(get("nowhere.map"), "NEW\n");
}

TEST_F(OutFile, FifoAndDeviceAreWrittenDirectly)
{
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0644), 0);
    // Opening a fifo for writing waits until someone opens it for reading, so the reader has to be
    // another process. It sees the end of the text once the writer has closed.
    pid_t reader = fork();
    if (reader == 0) {
        FILE *fp = fopen(path("fifo").c_str(), "r");
        std::string s;
        int c;
        while ((c = getc(fp)) != EOF)
            s += (char)c;
        // _exit ends the child without running the rest of the tests or flushing buffers copied
        // from the parent.
        _exit(s == "NEW\n" ? 0 : 1);
    }
    EXPECT_EQ(writeout(path("fifo"), "NEW\n"), 0);
    int status = 0;
    waitpid(reader, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(S_ISFIFO(modeof("fifo")));

    // Run as root, a replacement by renaming could turn the device into a regular file, hence the
    // check of its type afterwards.
    EXPECT_EQ(writeout("/dev/null", "NEW\n"), 0);
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(OutFile, FailedWritesLeaveTheOldFile)
{
    put("t.map", "OLD\n");
    // The capture starts before the fork so that the child inherits the redirected stderr and its
    // message can be read here.
    testing::internal::CaptureStderr();
    pid_t child = fork();
    if (child == 0) {
        /* A size limit: the write fails instead of the signal ending the run. */
        struct rlimit lim = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &lim);
        // Only a failed close counts as success; the -1 of a failed open ends in status 1.
        _exit(writeout(path("t.map"), std::string(100000, 'x')) > 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(err, "Error closing " + path("t.map") + "\n");
    EXPECT_EQ(get("t.map"), "OLD\n");
    EXPECT_EQ(names(), std::set<std::string>{"t.map"});

    /* A full device, written directly, reports its loss the same way. */
    testing::internal::CaptureStderr();
    // The device can be opened but refuses every write. So short a text stays in the stream's
    // buffer, and the error shows only when it is flushed.
    EXPECT_GT(writeout("/dev/full", "NEW\n"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error closing /dev/full\n");
}

/* In the child: a default action in place of a sanitizer's handler, whose
 * report would stand in for it, and no core dump. */
void defaultaction(int sig)
{
    struct rlimit none = {0, 0};

    signal(sig, SIG_DFL);
    setrlimit(RLIMIT_CORE, &none);
}

/* Every signal whose default ends the program removes the temporary file
 * and then ends it as the default would. Not those that stop or are
 * ignored, nor SIGKILL and the two the C library keeps below SIGRTMIN,
 * which no handler can catch, nor the size limit, which fails the write. */
TEST_F(OutFile, SignalsRemoveTheTemporaryFile)
{
    for (int sig : {SIGXFSZ, SIGKILL, SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGWINCH,
                    SIGCONT, SIGURG, SIGRTMIN - 2, SIGRTMIN - 1})
        EXPECT_FALSE(caughtsignal(sig)) << sig;
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS, SIGTRAP, SIGRTMIN, SIGRTMAX})
        EXPECT_TRUE(caughtsignal(sig)) << sig;
    for (int sig = 1; sig < NSIG; sig++) {
        if (!caughtsignal(sig))
            continue;
        put("t.map", "OLD\n");
        pid_t child = fork();
        if (child == 0) {
            outfile out;
            defaultaction(sig);
            FILE *fp = out.open(path("t.map").c_str());
            fputs("NEW\n", fp);
            fflush(fp);
            raise(sig);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
        EXPECT_EQ(get("t.map"), "OLD\n") << sig;
        EXPECT_EQ(names(), std::set<std::string>{"t.map"}) << sig;
    }
}

/* A fault of the program itself while it writes: the handler returns to
 * the faulting instruction or raises the signal again, and either way the
 * program dies of the fault with the old file kept. */
TEST_F(OutFile, FaultsWhileWritingRemoveTheTemporaryFile)
{
    static const struct {
        int sig;
        void (*fault)();
    } cases[] = {
        {SIGSEGV,
         [] {
             /* A page that may not be written: no sanitizer stands between. */
             void *page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
             *(volatile char *)page = 1;
         }},
        {SIGILL, [] { __builtin_trap(); }},
    };

    for (const auto &c : cases) {
        put("t.map", "OLD\n");
        pid_t child = fork();
        if (child == 0) {
            outfile out;
            defaultaction(c.sig);
            FILE *fp = out.open(path("t.map").c_str());
            fputs("NEW\n", fp);
            fflush(fp);
            c.fault();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << c.sig << " " << status;
        EXPECT_EQ(get("t.map"), "OLD\n") << c.sig;
        EXPECT_EQ(names(), std::set<std::string>{"t.map"}) << c.sig;
    }
}

/* A name of an open descriptor is written through it, whatever it refers
 * to: a file opened for appending keeps what it held, and its inode. */
TEST_F(OutFile, NamesOfDescriptorsAreWrittenThroughThem)
{
    struct stat before, after;

    put("log", "old\n");
    int fd = open(path("log").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fstat(fd, &before), 0);
    // On Linux, opening this name afresh would give a new offset at 0 without O_APPEND, and "old"
    // would be lost. The later writes also need close to leave the caller's descriptor open.
    EXPECT_EQ(writeout("/dev/fd/" + std::to_string(fd), "one\n"), 0);
    EXPECT_EQ(writeout("/proc/self/fd/" + std::to_string(fd), "two\n"), 0);
    ASSERT_EQ(symlink(("/dev/fd/" + std::to_string(fd)).c_str(), path("link").c_str()), 0);
    EXPECT_EQ(writeout(path("link"), "three\n"), 0);
    close(fd);
    ASSERT_EQ(stat(path("log").c_str(), &after), 0);
    // A replacement by renaming would have given the name another inode.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(get("log"), "old\none\ntwo\nthree\n");
    EXPECT_TRUE(S_ISLNK(modeof("link")));
    EXPECT_EQ(names(), (std::set<std::string>{"link", "log"}));
}

/* The same descriptor by every path the system resolves to the process's
 * own folder of descriptors, and through a link to such a path. */
TEST_F(OutFile, EveryNameOfADescriptorIsWrittenThroughIt)
{
    put("log", "old\n");
    int fd = open(path("log").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    std::string n = std::to_string(fd), want = "old\n";
    const std::string names[] = {
        "/proc/" + std::to_string(getpid()) + "/fd/" + n,
        "/proc//self/fd/" + n,
        "/proc/thread-self/fd/" + n,
        "/dev/fd//" + n,
        "/proc/self/fd/./" + n,
        "/proc/self/../self/fd/" + n,
    };

    for (const std::string &name : names) {
        ASSERT_EQ(symlink(name.c_str(), path("link").c_str()), 0);
        EXPECT_TRUE(writtendirectly(name.c_str(), false)) << name;
        EXPECT_EQ(writeout(name, name + "\n"), 0) << name;
        EXPECT_EQ(writeout(path("link"), "link\n"), 0) << name;
        EXPECT_TRUE(S_ISLNK(modeof("link"))) << name;
        unlink(path("link").c_str());
        want += name + "\nlink\n";
    }
    close(fd);
    EXPECT_EQ(get("log"), want);
    EXPECT_EQ(this->names(), std::set<std::string>{"log"});
}

TEST_F(OutFile, DiscardedOrAbandonedOutputLeavesTheOldFile)
{
    put("t.map", "OLD\n");
    {
        // The block ends without a call of close, so the destructor alone has to drop the output.
        outfile out;
        FILE *fp = out.open(path("t.map").c_str());
        ASSERT_NE(fp, nullptr);
        fputs("NEW\n", fp);
    }
    EXPECT_EQ(get("t.map"), "OLD\n");
    EXPECT_EQ(names(), std::set<std::string>{"t.map"});
}

TEST_F(OutFile, CannotOpenIsToldAtOnceAndChangesNothing)
{
    put("t.map", "OLD\n");
    ASSERT_EQ(mkdir(path("folder").c_str(), 0755), 0);
    // A missing parent folder, a folder as the target, an empty name, and a path that leads
    // through a regular file.
    const std::string cases[] = {path("nodir/x.map"), path("folder"), "", path("t.map/x")};

    for (const std::string &name : cases) {
        outfile out;
        // Only open runs inside the capture, so the message cannot come from a later step.
        testing::internal::CaptureStderr();
        EXPECT_EQ(out.open(name.c_str()), nullptr) << name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't open " + name + " for writing\n");
    }
    EXPECT_EQ(get("t.map"), "OLD\n");
    EXPECT_EQ(names(), (std::set<std::string>{"folder", "t.map"}));
}

/* A new name the system would not take is refused when it is opened, as
 * creating it would be, not at the rename once everything is written: the
 * temporary file's own name would not tell. */
TEST_F(OutFile, NewNamesThatCannotBeMadeAreRefusedAtOnce)
{
    ASSERT_EQ(symlink("loop", path("loop").c_str()), 0);
    const std::string cases[] = {path("loop"), path(std::string(256, 'n').c_str()), path("new/"),
                                 dir + "/" + std::string(PATH_MAX, 'd') + "/x.map"};

    for (const std::string &name : cases) {
        outfile out;
        testing::internal::CaptureStderr();
        EXPECT_EQ(out.open(name.c_str()), nullptr) << name.substr(0, 80);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't open " + name + " for writing\n");
    }
    EXPECT_EQ(names(), std::set<std::string>{"loop"});
}

TEST_F(OutFile, LongNamesAndPlantedLinksAreNoObstacle)
{
    /* The longest name a folder takes: no temporary name is made from it. */
    std::string longname(255, 'n');
    EXPECT_EQ(writeout(path(longname.c_str()), "NEW\n"), 0);
    EXPECT_EQ(get(longname.c_str()), "NEW\n");

    /* A link planted where a temporary file of a predictable name would go. */
    put("victim", "MINE\n");
    // The test writes from this same process, so a name built from the process id would be exactly
    // this one.
    std::string planted = "t.map.tmp" + std::to_string(getpid());
    ASSERT_EQ(symlink(path("victim").c_str(), path(planted.c_str()).c_str()), 0);
    EXPECT_EQ(writeout(path("t.map"), "NEW\n"), 0);
    EXPECT_EQ(get("victim"), "MINE\n");
    EXPECT_EQ(get("t.map"), "NEW\n");
}

/* The names open writes directly, which a caller that would write another
 * kind of file there must know of beforehand: "-" only when it stands for
 * standard output, descriptors and links to them, anything but a regular
 * file; a regular file, a link to one and a new name are replaced. */
TEST_F(OutFile, WrittenDirectlyAsOpenWritesThem)
{
    put("old.pdf", "OLD\n");
    ASSERT_EQ(symlink("old.pdf", path("link.pdf").c_str()), 0);
    ASSERT_EQ(symlink("/dev/stdout", path("out.pdf").c_str()), 0);
    ASSERT_EQ(mkfifo(path("fifo.pdf").c_str(), 0600), 0);
    static const struct {
        std::string name;
        bool dash, direct;
    } cases[] = {
        {"-", true, true},
        {"-", false, false},
        {"/dev/stdout", false, true},
        {"/dev/fd/1", false, true},
        {"/dev/null", false, true},
        {"fifo.pdf", false, true},
        {"out.pdf", false, true},
        {"old.pdf", false, false},
        {"link.pdf", false, false},
        {"new.pdf", false, false},
        {"/proc/self/fd/1", false, true},
        {"/proc/self/status", false, true},
    };

    for (const auto &c : cases) {
        std::string name = c.name[0] == '/' || c.name == "-" ? c.name : path(c.name.c_str());

        EXPECT_EQ(writtendirectly(name.c_str(), c.dash), c.direct) << c.name;
    }
}

} // namespace
