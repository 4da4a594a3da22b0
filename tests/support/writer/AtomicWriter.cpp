// The writer of the test that kills writers at random moments (tests/core/foundation).
//
//     marvex_atomic_writer FILE
//
// For each byte read on stdin it forks a child that rewrites FILE with writeFileAtomically for
// ever, alternating atomicWriterContent(0) and (1), and prints the child's process id on a
// line; once the child has ended (the test kills it) it prints "ended N", N being the signal
// that ended it (0 when it exited on its own: a write failed, its reason on stderr). It ends
// at the end of stdin. Forking from a started program costs a fraction of starting a new one,
// so that a few hundred rounds take seconds.
#include "AtomicWriterContent.h"
#include "foundation/Files.h"

#include <QString>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

[[noreturn]] void writeForEver(const QString& path, const QByteArray (&contents)[2])
{
    for (unsigned n = 0;; ++n) {
        if (const marvex::Result<> written = marvex::writeFileAtomically(path, contents[n % 2]); !written) {
            std::fprintf(stderr, "%s\n", qPrintable(written.error()));
            _exit(1);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: marvex_atomic_writer FILE\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QByteArray contents[2] = {marvex::test::atomicWriterContent(0), marvex::test::atomicWriterContent(1)};
    char command;
    while (::read(STDIN_FILENO, &command, 1) == 1) {
        const pid_t child = ::fork();
        if (child < 0)
            return 1;
        if (child == 0)
            writeForEver(path, contents);
        std::printf("%d\n", int(child));
        std::fflush(stdout);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0) {
        }
        std::printf("ended %d\n", WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        std::fflush(stdout);
    }
    return 0;
}
