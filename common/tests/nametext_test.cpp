#include "text/nametext.h"

#include <gtest/gtest.h>

#include <string>

/* Control characters escaped, every other byte kept: a backslash, UTF-8,
 * a byte that is no UTF-8. */
TEST(NameText, ControlCharactersEscapedOnly)
{
    const struct {
        std::string name, text;
    } cases[] = {
        {"run\none.colvar", "run\\none.colvar"},
        {"a\tb\rc", "a\\tb\\rc"},
        {std::string("x\0y", 3), "x\\000y"},
        {"\x01\x1b[31m\x1f\x7f", "\\001\\033[31m\\037\\177"},
        {"C:\\runs\\n.dat", "C:\\runs\\n.dat"},
        {"caf\xc3\xa9 \xff.dat", "caf\xc3\xa9 \xff.dat"},
        {"", ""},
    };

    for (const auto &c : cases)
        EXPECT_EQ(nametext(c.name), c.text) << c.text;
}
