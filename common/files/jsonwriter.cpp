/*
 * Writes JSON straight to the stream, keeping only a stack of the objects and lists still open.
 * Each level's count decides whether a comma precedes the next item, and its indent where
 * continued lines start. Calls must nest, as members, elements and closings act on the top level,
 * which must exist.
 */
#include "files/jsonwriter.h"

#include <string>

#include "text/machinetext.h"

void jsonwriter::put(const std::string &s)
{
    fwrite(s.data(), 1, s.size(), fp_);
}

void jsonwriter::startmember(const char *name)
{
    level &o = open_.back();

    if (o.count > 0)
        put(o.newline ? ",\n" + std::string((size_t)o.indent, ' ') : ", ");
    o.count++;
    // Cleared even for a first member, which never starts a line.
    o.newline = false;
    put(jsonstring(name) + ": ");
}

void jsonwriter::startelement()
{
    level &l = open_.back();

    put(std::string(l.count > 0 ? ",\n" : "\n") + std::string((size_t)l.indent + 1, ' '));
    l.count++;
}

void jsonwriter::open()
{
    int indent = 1;

    if (!open_.empty()) {
        startelement();
        // In a list of indent 1 the brace follows 2 blanks, so continued lines take 3.
        indent = open_.back().indent + 2;
    }
    put("{");
    open_.push_back({indent, 0, false});
}

void jsonwriter::close()
{
    open_.pop_back();
    put(open_.empty() ? "}\n" : "}");
}

void jsonwriter::member(const char *name, const fieldvalue &v)
{
    startmember(name);
    put(v.json());
}

void jsonwriter::member(const char *name, const fieldnames &names, const record &r)
{
    startmember(name);
    put("{" + jsonmembers(names, r) + "}");
}

void jsonwriter::newline()
{
    open_.back().newline = true;
}

void jsonwriter::openlist(const char *name)
{
    startmember(name);
    put("[");
    open_.push_back({open_.back().indent, 0, false});
}

void jsonwriter::element(const fieldnames &names, const record &r)
{
    startelement();
    put("{" + jsonmembers(names, r) + "}");
}

void jsonwriter::closelist()
{
    // An empty list also gets this line break between its brackets.
    put("\n" + std::string((size_t)open_.back().indent, ' ') + "]");
    open_.pop_back();
}
