#include "text/records.h"

#include "text/machinetext.h"

fieldvalue fieldvalue::none()
{
    return fieldvalue(NONE);
}

fieldvalue fieldvalue::asread(double v)
{
    return fieldvalue(ASREAD, v);
}

fieldvalue fieldvalue::computed(double v)
{
    return fieldvalue(COMPUTED, v);
}

fieldvalue fieldvalue::wide(long double v)
{
    return fieldvalue(WIDE, v);
}

fieldvalue fieldvalue::whole(long long v)
{
    fieldvalue f(WHOLE);

    f.whole_ = v;
    return f;
}

fieldvalue fieldvalue::text(const std::string &s)
{
    fieldvalue f(TEXT);

    f.text_ = s;
    return f;
}

std::string fieldvalue::number(const char *none) const
{
    switch (form_) {
    case ASREAD:
        return machinenumber((double)number_, none);
    case COMPUTED:
        return computednumber((double)number_, none);
    case WIDE:
        return widenumber(number_, none);
    case WHOLE:
        return std::to_string(whole_);
    default:
        return none;
    }
}

/* RFC 4180: a field that holds a separator, a quote or a line break is
 * quoted. */
static std::string csvtext(const std::string &s)
{
    if (s.find_first_of(",\"\r\n") == std::string::npos)
        return s;
    std::string q = "\"";
    for (char c : s) {
        if (c == '"')
            q += '"';
        q += c;
    }
    return q + "\"";
}

std::string fieldvalue::csv() const
{
    return form_ == TEXT ? csvtext(text_) : number("");
}

std::string fieldvalue::json() const
{
    return form_ == TEXT ? jsonstring(text_.c_str()) : number("null");
}

std::string csvline(const fieldnames &names)
{
    std::string line;

    for (size_t f = 0; f < names.size(); f++)
        line += (f > 0 ? "," : "") + csvtext(names[f]);
    return line + "\n";
}

std::string csvline(const record &r)
{
    std::string line;

    for (size_t f = 0; f < r.size(); f++) {
        if (f > 0)
            line += ',';
        line += r[f].csv();
    }
    return line + '\n';
}

/* A name of letters, digits and underscores, as the programs' are, is its
 * own JSON text in quotes; jsonstring, which looks at each byte as UTF-8,
 * took a fifth of the time of a document of records (callgrind). */
static void appendname(std::string &out, const char *name)
{
    const char *c = name;

    while ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
           *c == '_')
        c++;
    if (*c != '\0') {
        out += jsonstring(name);
        return;
    }
    out += '"';
    out.append(name, (size_t)(c - name));
    out += '"';
}

std::string jsonmembers(const fieldnames &names, const record &r)
{
    std::string members;

    for (size_t f = 0; f < names.size() && f < r.size(); f++) {
        if (f > 0)
            members += ", ";
        appendname(members, names[f]);
        members += ": ";
        members += r[f].json();
    }
    return members;
}
