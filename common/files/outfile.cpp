#include "files/outfile.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <signal.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include "files/complain.h"
#include "files/fileoper.h"
#include "files/stdstreams.h"

namespace
{

/* The temporary file being written, and a child process writing into it,
 * for the signal handler. */
volatile sig_atomic_t pending = 0;
const char *pendingpath = nullptr;
volatile sig_atomic_t guardedchild = 0;

struct sigaction savedcaught[NSIG];
bool replaced[NSIG];
struct sigaction savedxfsz;

/* The signal is raised again with its default action and unblocked, so
 * that the program ends of it at once, with the status and core dump it
 * would have had. A fault of the program itself (SIGSEGV, SIGBUS, SIGFPE,
 * SIGILL) ends it here too, before the faulting instruction runs again. */
extern "C" void removeanddie(int sig)
{
    sigset_t set;

    if (guardedchild > 0)
        kill((pid_t)guardedchild, SIGKILL);
    if (pending) {
        unlink(pendingpath);
        pending = 0;
    }
    signal(sig, SIG_DFL);
    raise(sig);
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

/* A signal that was ignored when the program started stays ignored, as the
 * one who started it asked. The handler runs with every caught signal
 * blocked, so that it runs once. */
void guard(const std::string &temp)
{
    struct sigaction sa;

    pendingpath = temp.empty() ? nullptr : temp.c_str();
    pending = !temp.empty();
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGXFSZ, &sa, &savedxfsz);
    if (temp.empty())
        return;
    sa.sa_handler = removeanddie;
    sa.sa_mask = caughtsignals();
    for (int sig = 1; sig < NSIG; sig++) {
        if (!caughtsignal(sig))
            continue;
        sigaction(sig, nullptr, &savedcaught[sig]);
        replaced[sig] = savedcaught[sig].sa_handler == SIG_DFL;
        if (replaced[sig])
            sigaction(sig, &sa, nullptr);
    }
}

void unguard()
{
    pending = 0;
    for (int sig = 1; sig < NSIG; sig++)
        if (replaced[sig]) {
            sigaction(sig, &savedcaught[sig], nullptr);
            replaced[sig] = false;
        }
    sigaction(SIGXFSZ, &savedxfsz, nullptr);
    pendingpath = nullptr;
}

std::string folderof(const std::string &path)
{
    size_t slash = path.rfind('/');

    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

/* A descriptor's number, as the last part of a name spells it; -1 for
 * anything else. */
int descriptornumber(const char *p)
{
    char *end;

    if (*p < '0' || *p > '9')
        return -1;
    errno = 0;
    long fd = strtol(p, &end, 10);
    return *end == '\0' && errno == 0 && fd <= INT_MAX ? (int)fd : -1;
}

/* The descriptor the literal names /dev/stdin, /dev/stdout, /dev/stderr and
 * /dev/fd/N stand for, which hold where no process file system is mounted
 * to resolve them; -1 for any other name. */
int descriptorof(const std::string &path)
{
    static const char *const std[] = {"/dev/stdin", "/dev/stdout", "/dev/stderr"};

    for (int fd = 0; fd < 3; fd++)
        if (path == std[fd])
            return fd;
    return path.compare(0, 8, "/dev/fd/") == 0 ? descriptornumber(path.c_str() + 8) : -1;
}

bool samefile(const struct stat &st, const char *path)
{
    struct stat other;

    return stat(path, &other) == 0 && other.st_dev == st.st_dev && other.st_ino == st.st_ino;
}

/* What a name leads to once symbolic links are followed: a descriptor of
 * this process, another name in the process file system, or the path of a
 * file that may not exist yet. */
struct place {
    std::string path;
    int fd = -1;
    bool proc = false;
};

/* Whether the folder of the path, as the system resolves it, is in the
 * process file system, whose names the program cannot follow as links: a
 * number in this process's own folder of descriptors (/proc/self/fd, by
 * whatever name) is that descriptor; any other name there is written by
 * opening it. */
bool inproc(const std::string &path, place *p)
{
    std::string folder = folderof(path);
    struct statfs fs;
    struct stat st;

    if (statfs(folder.c_str(), &fs) != 0 || fs.f_type != PROC_SUPER_MAGIC)
        return false;
    p->proc = true;
    if (stat(folder.c_str(), &st) == 0 &&
        (samefile(st, "/proc/self/fd") || samefile(st, "/proc/thread-self/fd")))
        p->fd = descriptornumber(path.c_str() + path.rfind('/') + 1);
    return true;
}

/* What a name leads to (see place), even a file that does not exist yet. A
 * loop of links is left to the open to report. */
place resolve(const char *name)
{
    place p;
    char link[PATH_MAX];

    p.path = name;
    for (int hops = 0; hops < 40; hops++) {
        struct stat st;
        ssize_t len;

        if ((p.fd = descriptorof(p.path)) >= 0 || inproc(p.path, &p))
            break;
        if (lstat(p.path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        len = readlink(p.path.c_str(), link, sizeof link);
        if (len <= 0 || len == (ssize_t)sizeof link)
            break;
        std::string to(link, (size_t)len);
        p.path = to[0] == '/' ? to : folderof(p.path) + "/" + to;
    }
    return p;
}

/* Whether a name is written directly: a descriptor, a name in the process
 * file system, anything that exists and is no regular file. */
bool direct(const char *name, const place &p)
{
    struct stat st;

    return p.fd >= 0 || p.proc || (stat(name, &st) == 0 && !S_ISREG(st.st_mode));
}

/* Whether an existing file could be written, without changing it. */
bool writable(const std::string &path)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

/* Whether a file that does not exist could take the name: its own name
 * (the last part) is no longer than a folder takes, the whole no longer
 * than the system takes, and nothing but its absence stops the system from
 * finding it (no loop of links, no file where a folder should be). The
 * temporary file's name is shorter and would not tell. */
bool creatable(const std::string &path, int err)
{
    size_t base = path.size() - (path.rfind('/') + 1);
    struct stat st;

    if (err != ENOENT || base == 0 || base > NAME_MAX || path.size() >= PATH_MAX)
        return false;
    /* A link still there where following links stopped; a file that
     * another run has just put there is no obstacle. */
    return lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode);
}

uint64_t randombits()
{
    static uint64_t state = 0;
    uint64_t z;

    if (state == 0 && getrandom(&state, sizeof state, GRND_NONBLOCK) != (ssize_t)sizeof state) {
        struct timespec ts;

        clock_gettime(CLOCK_REALTIME, &ts);
        state = (uint64_t)ts.tv_nsec ^ ((uint64_t)ts.tv_sec << 20) ^ ((uint64_t)getpid() << 40);
    }
    /* splitmix64 */
    z = state += 0x9e3779b97f4a7c15u;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

/* Creates a file of a new random name beside the target, as mkstemp does,
 * but with the mode given, which the umask and a default ACL of the folder
 * then limit as they limit any new file. It is open for reading too, as
 * mkstemp's is: what a program run into it wrote is read back before it
 * replaces anything (mapplot's check of a converter's picture). Returns its
 * descriptor, or -1 with the reason in errno. */
int createbeside(const std::string &target, mode_t mode, std::string *temp)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string base = target.substr(target.rfind('/') + 1);
    std::string prefix = folderof(target) + "/." + base.substr(0, 32) + ".";

    for (int tries = 0; tries < 1000; tries++) {
        uint64_t r = randombits();

        *temp = prefix;
        for (int i = 0; i < 6; i++, r /= 62)
            *temp += letters[r % 62];
        int fd = ::open(temp->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

/* "Can't open NAME for writing", and why, for a name that could be written
 * but not safely. */
void refused(const char *name, const char *what, int err)
{
    openfailed(name, "wt");
    complainerr(name, what, err);
}

/* Syncs the file of a descriptor where it is a regular file; a file system
 * that cannot sync leaves the data as safe as they get. */
bool synced(int fd)
{
    struct stat st;

    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return true;
    return fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
}

} // namespace

bool caughtsignal(int sig)
{
    switch (sig) {
    case SIGHUP:
    case SIGINT:
    case SIGQUIT:
    case SIGILL:
    case SIGTRAP:
    case SIGABRT:
    case SIGBUS:
    case SIGFPE:
    case SIGSEGV:
    case SIGPIPE:
    case SIGALRM:
    case SIGTERM:
    case SIGUSR1:
    case SIGUSR2:
    case SIGIO:
    case SIGPWR:
    case SIGSTKFLT:
    case SIGSYS:
    case SIGXCPU:
    case SIGVTALRM:
    case SIGPROF:
        return true;
    default:
        /* SIGRTMIN leaves out the two below it that the C library keeps
         * for itself. */
        return sig >= SIGRTMIN && sig <= SIGRTMAX;
    }
}

sigset_t caughtsignals()
{
    sigset_t set;

    sigemptyset(&set);
    for (int sig = 1; sig < NSIG; sig++)
        if (caughtsignal(sig))
            sigaddset(&set, sig);
    return set;
}

void guardchild(pid_t pid)
{
    guardedchild = pid;
}

bool writtendirectly(const char *name, bool dash)
{
    return (dash && strcmp(name, "-") == 0) || direct(name, resolve(name));
}

bool sameoutput(const char *out, bool dash, const char *in)
{
    struct stat o;

    if (dash && strcmp(out, "-") == 0) {
        if (fstat(STDOUT_FILENO, &o) != 0)
            return false;
    } else if (stat(out, &o) != 0) {
        return false;
    }
    return samefile(o, in);
}

outfile::~outfile()
{
    if (fp_ != nullptr)
        discard();
}

FILE *outfile::open(const char *name, bool dash)
{
    place p;

    name_ = name;
    temp_.clear();
    if (dash && name_ == "-")
        p.fd = STDOUT_FILENO;
    else
        p = resolve(name);
    target_ = p.path;
    if (p.fd == STDOUT_FILENO) {
        /* Through the stream itself: what the program prints before and
         * after stays in its place around the file. */
        fp_ = stdout;
    } else if (p.fd >= 0) {
        int copy = dup(p.fd);

        fp_ = copy < 0 ? nullptr : fdopen(copy, "w");
        if (fp_ == nullptr) {
            int err = errno;

            if (copy >= 0)
                ::close(copy);
            refused(name, nullptr, err);
            return nullptr;
        }
    } else if (direct(name, p)) {
        /* What the name leads to is asked of the system, which follows
         * every link, those of /proc that end in no path included. */
        fp_ = fileopen(name, "wt");
        if (fp_ == nullptr)
            return nullptr;
    } else {
        return opentemporary();
    }
    guard("");
    return fp_;
}

/* The temporary file beside the target, which is the only test that a new
 * target can be made: nothing is made by the target's name before the
 * rename. A new file takes the mode that creating it would give it; a
 * replaced one the old file's owner and mode. The caught signals are
 * blocked from before the temporary file exists until their handlers are
 * in place to remove it. */
FILE *outfile::opentemporary()
{
    struct stat old;
    bool exists = stat(target_.c_str(), &old) == 0;
    int fd, err = errno;
    sigset_t caught = caughtsignals(), before;
    const char *failed = nullptr;
    std::string temp;

    if (exists ? !writable(target_) : !creatable(target_, err)) {
        openfailed(name_.c_str(), "wt");
        return nullptr;
    }
    sigprocmask(SIG_BLOCK, &caught, &before);
    fd = createbeside(target_, exists ? 0600 : 0666, &temp);
    if (fd < 0) {
        err = errno;
        sigprocmask(SIG_SETMASK, &before, nullptr);
        /* For a new file, the reason it cannot be made is not the program's
         * to tell. */
        if (exists)
            refused(name_.c_str(), "no temporary file can be made beside it", err);
        else
            openfailed(name_.c_str(), "wt");
        return nullptr;
    }
    temp_ = temp;
    guard(temp_);
    /* The old file's owner where the user may give it (root), else its group
     * alone; then its permission bits, which a change of owner may clear. */
    if (exists && fchown(fd, old.st_uid, old.st_gid) != 0 && fchown(fd, (uid_t)-1, old.st_gid) != 0)
        errno = 0; /* not the user's group either */
    if (exists && fchmod(fd, old.st_mode & 07777) != 0)
        failed = "the permission bits cannot be kept";
    else if ((fp_ = fdopen(fd, "w")) == nullptr)
        failed = "cannot be written";
    if (failed != nullptr) {
        err = errno;
        ::close(fd);
        unlink(temp_.c_str());
        unguard();
        temp_.clear();
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (failed != nullptr)
        refused(name_.c_str(), failed, err);
    return fp_;
}

int outfile::close()
{
    bool failed;
    int fd, n;

    if (fp_ == nullptr)
        return 0;
    if (fp_ == stdout) {
        flushstdout();
        fp_ = nullptr;
        unguard();
        return 0;
    }
    failed = ferror(fp_) != 0;
    if (fflush(fp_) != 0 || !synced(fileno(fp_)))
        failed = true;
    if (fclose(fp_) != 0)
        failed = true;
    fp_ = nullptr;
    if (!temp_.empty()) {
        if (!failed && rename(temp_.c_str(), target_.c_str()) != 0)
            failed = true;
        pending = 0;
        if (failed) {
            unlink(temp_.c_str());
        } else {
            fd = ::open(folderof(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd >= 0) {
                fsync(fd);
                ::close(fd);
            }
        }
    }
    unguard();
    if (!failed)
        return 0;
    n = closefailed(name_.c_str());
    return n > 0 ? n : 1;
}

void outfile::discard()
{
    if (fp_ == nullptr)
        return;
    if (fp_ != stdout)
        fclose(fp_);
    fp_ = nullptr;
    if (!temp_.empty())
        unlink(temp_.c_str());
    unguard();
}
