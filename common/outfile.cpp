#include "outfile.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fileoper.h"

namespace
{

/* The temporary file being written, for the signal handler. */
volatile sig_atomic_t pending = 0;
const char *pendingpath = nullptr;

const int CAUGHT[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
const int NCAUGHT = sizeof CAUGHT / sizeof CAUGHT[0];
struct sigaction savedcaught[NCAUGHT];
bool replaced[NCAUGHT];
struct sigaction savedxfsz;

extern "C" void removeanddie(int sig)
{
    if (pending)
        unlink(pendingpath);
    signal(sig, SIG_DFL);
    raise(sig);
}

/* A signal that was ignored when the program started stays ignored, as the
 * one who started it asked. */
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
    for (int k = 0; k < NCAUGHT; k++) {
        sigaction(CAUGHT[k], nullptr, &savedcaught[k]);
        replaced[k] = savedcaught[k].sa_handler == SIG_DFL;
        if (replaced[k])
            sigaction(CAUGHT[k], &sa, nullptr);
    }
}

void unguard()
{
    pending = 0;
    for (int k = 0; k < NCAUGHT; k++)
        if (replaced[k]) {
            sigaction(CAUGHT[k], &savedcaught[k], nullptr);
            replaced[k] = false;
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

/* The file a name stands for once symbolic links are followed, even to a
 * file that does not exist yet. A loop of links is left to the open to
 * report. */
std::string resolve(const char *name)
{
    std::string path = name;
    char link[PATH_MAX];

    for (int hops = 0; hops < 40; hops++) {
        struct stat st;
        ssize_t len;

        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        len = readlink(path.c_str(), link, sizeof link);
        if (len <= 0 || len == (ssize_t)sizeof link)
            break;
        std::string to(link, (size_t)len);
        path = to[0] == '/' ? to : folderof(path) + "/" + to;
    }
    return path;
}

/* Whether the file could be written, or created, without changing it. */
bool writable(const std::string &path, bool exists)
{
    int fd;

    if (exists) {
        fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    unlink(path.c_str());
    return true;
}

mode_t newfilemode()
{
    mode_t mask = umask(0);

    umask(mask);
    return 0666 & ~mask;
}

} // namespace

outfile::~outfile()
{
    if (fp_ != nullptr)
        discard();
}

FILE *outfile::open(const char *name)
{
    struct stat st;
    bool special, exists;
    int fd;

    name_ = name;
    temp_.clear();
    /* What the name leads to is asked of the system, which follows every
     * link: links such as /dev/stdout end in a descriptor ("pipe:[N]"),
     * not in a path that could be resolved. */
    special = stat(name, &st) == 0 && !S_ISREG(st.st_mode);
    target_ = special ? std::string(name) : resolve(name);
    exists = special || stat(target_.c_str(), &st) == 0;
    if (special) {
        fp_ = fileopen(name, "wt");
    } else if (!writable(target_, exists)) {
        openfailed(name, "wt");
        return nullptr;
    } else {
        std::string base = target_.substr(target_.rfind('/') + 1);
        std::string temp = folderof(target_) + "/." + base.substr(0, 32) + ".XXXXXX";

        fd = mkstemp(&temp[0]);
        if (fd < 0) {
            fp_ = fileopen(name, "wt");
        } else {
            /* The old file's owner where the user may give it (root), then its
             * permission bits, which a change of owner may clear. */
            if (exists && fchown(fd, st.st_uid, st.st_gid) != 0)
                errno = 0;
            fchmod(fd, exists ? st.st_mode & 07777 : newfilemode());
            fp_ = fdopen(fd, "w");
            if (fp_ == nullptr) {
                ::close(fd);
                unlink(temp.c_str());
                openfailed(name, "wt");
                return nullptr;
            }
            temp_ = temp;
        }
    }
    if (fp_ != nullptr)
        guard(temp_);
    return fp_;
}

int outfile::close()
{
    bool failed;
    int fd, n;

    if (fp_ == nullptr)
        return 0;
    failed = ferror(fp_) != 0;
    if (fflush(fp_) != 0)
        failed = true;
    /* Some file systems cannot sync; the data are then as safe as they get. */
    if (!temp_.empty() && fsync(fileno(fp_)) != 0 && errno != EINVAL && errno != ENOTSUP)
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
    n = fprintf(stderr, "Error closing %s\n", name_.c_str());
    return n > 0 ? n : 1;
}

void outfile::discard()
{
    if (fp_ == nullptr)
        return;
    fclose(fp_);
    fp_ = nullptr;
    if (!temp_.empty())
        unlink(temp_.c_str());
    unguard();
}
