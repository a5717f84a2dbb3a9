#ifndef FAILURE_H
#define FAILURE_H

#include <optional>
#include <string>

/*
 * What a function of the suite that can fail returns: what went wrong, in
 * the words the program prints, the line at fault and the file (or the
 * argument) at fault. An empty what is success. The function prints
 * nothing; the program prints a failure at its edge, once, with
 * complain(f) (files/complain.h) as "program: file: line N: what". The
 * members stand in the order a function knows them: what went wrong first,
 * the file last, often filled in by the caller that opened it; each has
 * its default, so that {what} and {what, line} are whole. No file is an
 * empty optional, not an empty name: a file named "" is printed, as
 * "program: : what". A failure returned cannot be dropped unread.
 */
struct [[nodiscard]] failure {
    std::string what{};                /* empty for success */
    long line = 0;                     /* 0 for none */
    std::optional<std::string> file{}; /* empty for none */

    /* True for a failure. */
    explicit operator bool() const
    {
        return !what.empty();
    }
};

#endif
