#ifndef TEMPFILE_H
#define TEMPFILE_H

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

/* A file of the given text under the given name in a fresh folder, removed
 * with it. */
struct tempfile {
    std::string dir, path;

    tempfile(const std::string &text, const char *name)
    {
        char folder[] = "/tmp/suite-test.XXXXXX";
        EXPECT_NE(mkdtemp(folder), nullptr);
        dir = folder;
        path = dir + "/" + name;
        FILE *fp = fopen(path.c_str(), "w");
        fputs(text.c_str(), fp);
        fclose(fp);
    }
    ~tempfile()
    {
        unlink(path.c_str());
        rmdir(dir.c_str());
    }
};

#endif
