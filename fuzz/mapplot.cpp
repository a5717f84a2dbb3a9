/* procfuzz: mapplot's runs, on profiles and maps of extreme energies, and
 * the check of every picture: a well-formed SVG whose every coordinate is
 * a finite number, and for a profile and a tree, one whose drawing keeps
 * to its frame and to the energies it was given. */
#include <memory>

#include "procfuzz.h"

namespace procfuzz
{
namespace
{

/* ---- the check of a picture ---- */

struct element {
    string name;
    map<string, string> attributes;
    map<string, vector<double>> numbers; /* of the attributes that hold coordinates */
    string text;                         /* what stands directly after the start tag */
    size_t depth = 0;
};

struct picture {
    vector<element> elements;
    double width = 0, height = 0;
};

/* The attributes whose every number is a coordinate, a length or a size. */
const std::set<string> coordinates = {
    "x", "y",         "x1",      "y1",     "x2",        "y2",          "cx",     "cy",
    "r", "rx",        "ry",      "dx",     "dy",        "width",       "height", "points",
    "d", "transform", "viewBox", "offset", "font-size", "stroke-width"};

string cut(const string &s)
{
    return s.size() > 60 ? s.substr(0, 60) + "..." : s;
}

/* A number as SVG writes one: [+-]?(D+(.D*)?|.D+)([eE][+-]?D+)?; its
 * length, 0 for none. */
size_t numberlength(const string &s, size_t p)
{
    size_t q = p, digits = 0;
    if (q < s.size() && (s[q] == '+' || s[q] == '-'))
        q++;
    for (; q < s.size() && isdigit((unsigned char)s[q]); q++)
        digits++;
    if (q < s.size() && s[q] == '.')
        for (q++; q < s.size() && isdigit((unsigned char)s[q]); q++)
            digits++;
    if (digits == 0)
        return 0;
    if (q < s.size() && (s[q] == 'e' || s[q] == 'E')) {
        size_t e = q + 1;
        if (e < s.size() && (s[e] == '+' || s[e] == '-'))
            e++;
        if (e < s.size() && isdigit((unsigned char)s[e])) {
            for (q = e; q < s.size() && isdigit((unsigned char)s[q]); q++)
                ;
        }
    }
    return q - p;
}

/* The numbers of a coordinate attribute, each a finite number: "" or what
 * is wrong. Besides them the value may hold separators, the commands of a
 * path, the functions of a transform and the units px and %. */
string numbersof(const string &name, const string &value, vector<double> &out)
{
    static const std::set<string> functions = {"rotate", "translate", "scale",
                                               "matrix", "skewX",     "skewY"};
    const string where = " in " + name + "=\"" + cut(value) + "\"";
    for (size_t p = 0; p < value.size();) {
        char c = value[p];
        if (c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '(' || c == ')' || c == '%') {
            p++;
            continue;
        }
        if (isalpha((unsigned char)c)) {
            size_t q = p;
            while (q < value.size() && isalpha((unsigned char)value[q]))
                q++;
            string word = value.substr(p, q - p);
            if (name == "d" && strchr("MmLlHhVvCcSsQqTtAaZz", c) != NULL &&
                lower(word).find("nan") == string::npos &&
                lower(word).find("inf") == string::npos) {
                p++; /* one command letter */
                continue;
            }
            if ((name == "transform" && functions.count(word)) || word == "px") {
                p = q;
                continue;
            }
            return "\"" + word + "\", not a finite number," + where;
        }
        size_t len = numberlength(value, p);
        if (len == 0) {
            size_t q = p + 1;
            while (q < value.size() && isalpha((unsigned char)value[q]))
                q++;
            return "\"" + value.substr(p, q - p) + "\", not a finite number," + where;
        }
        double v = strtod(value.substr(p, len).c_str(), NULL);
        if (!isfinite(v))
            return "\"" + value.substr(p, len) + "\", not a finite number," + where;
        out.push_back(v);
        p += len;
    }
    return "";
}

/* Text or an attribute value: its '&' must start an entity. */
string entities(const string &text)
{
    for (size_t p = text.find('&'); p != string::npos; p = text.find('&', p + 1)) {
        size_t semi = text.find(';', p);
        string e = semi == string::npos ? "" : text.substr(p + 1, semi - p - 1);
        bool ok =
            e == "amp" || e == "lt" || e == "gt" || e == "quot" || e == "apos" ||
            (e.size() > 1 && e[0] == '#' && e.find_first_not_of("0123456789", 1) == string::npos) ||
            (e.size() > 2 && e[0] == '#' && e[1] == 'x' &&
             e.find_first_not_of("0123456789abcdefABCDEF", 2) == string::npos);
        if (!ok)
            return "an '&' that starts no entity: \"" + cut(text.substr(p)) + "\"";
    }
    return "";
}

/* A start tag at p (past its '<'): its name and attributes. Moves p past
 * it; "" or what is wrong. */
string starttag(const string &svg, size_t &p, element &e, bool *closed)
{
    size_t q = p;
    while (q < svg.size() && (isalnum((unsigned char)svg[q]) || strchr("_:.-", svg[q]) != NULL))
        q++;
    if (q == p || !isalpha((unsigned char)svg[p]))
        return "a '<' that starts no tag: \"" + cut(svg.substr(p - 1)) + "\"";
    e.name = svg.substr(p, q - p);
    for (p = q;;) {
        while (p < svg.size() && isspace((unsigned char)svg[p]))
            p++;
        if (svg.compare(p, 2, "/>") == 0 || svg.compare(p, 1, ">") == 0) {
            *closed = svg[p] == '/';
            p += *closed ? 2 : 1;
            return "";
        }
        size_t eq = svg.find('=', p);
        if (eq == string::npos || svg.compare(eq, 2, "=\"") != 0)
            return "<" + e.name + ">: an attribute without =\"...\"";
        string name = svg.substr(p, eq - p);
        size_t end = svg.find('"', eq + 2);
        if (end == string::npos || name.empty() || name.find_first_of(" <>/\n") != string::npos)
            return "<" + e.name + ">: a malformed attribute \"" + cut(svg.substr(p)) + "\"";
        string value = svg.substr(eq + 2, end - eq - 2);
        if (value.find('<') != string::npos || e.attributes.count(name))
            return "<" + e.name + ">: attribute " + name + " given twice or holding '<'";
        if (string bad = entities(value); !bad.empty())
            return bad;
        if (coordinates.count(name))
            if (string bad = numbersof(name, value, e.numbers[name]); !bad.empty())
                return "<" + e.name + ">: " + bad;
        e.attributes[name] = value;
        p = end + 1;
    }
}

/* Reads a picture: "" when it is well-formed, every byte printable ASCII,
 * its elements nested under one <svg>, every number of a coordinate
 * attribute finite; else what is wrong. */
string parsepicture(const string &svg, picture &pic)
{
    static const string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ";
    if (svg.compare(0, declaration.size(), declaration) != 0)
        return "does not begin with the XML declaration and <svg";
    if (!endswith(svg, "</svg>\n"))
        return "does not end with </svg> (cut short)";
    for (unsigned char c : svg)
        if (!(c == '\n' || c == '\t' || (c >= 32 && c < 127)))
            return "holds the byte " + format("0x%02x", c) + ", not printable ASCII";
    vector<string> open;
    bool rooted = false;
    for (size_t p = svg.find('\n') + 1; p < svg.size();) {
        if (svg[p] != '<') {
            size_t q = std::min(svg.find('<', p), svg.size());
            string text = svg.substr(p, q - p);
            if (open.empty() && !blankline(text))
                return "text outside the <svg> element";
            if (string bad = entities(text); !bad.empty())
                return bad;
            p = q;
            continue;
        }
        if (svg.compare(p, 4, "<!--") == 0) {
            size_t q = svg.find("-->", p);
            if (q == string::npos)
                return "a comment not closed";
            p = q + 3;
            continue;
        }
        if (svg.compare(p, 2, "</") == 0) {
            size_t q = svg.find('>', p);
            string name = svg.substr(p + 2, q == string::npos ? string::npos : q - p - 2);
            if (open.empty() || open.back() != name)
                return "</" + cut(name) + "> closes " +
                       (open.empty() ? "nothing" : "<" + open.back() + ">");
            open.pop_back();
            p = q + 1;
            continue;
        }
        element e;
        bool closed = false;
        p++;
        if (string bad = starttag(svg, p, e, &closed); !bad.empty())
            return bad;
        if (open.empty() && (rooted || e.name != "svg"))
            return "<" + e.name + "> outside the one <svg> element";
        rooted = true;
        e.depth = open.size();
        if (!closed) {
            open.push_back(e.name);
            e.text = svg.substr(p, std::min(svg.find('<', p), svg.size()) - p);
        }
        pic.elements.push_back(std::move(e));
    }
    if (!open.empty())
        return "<" + open.back() + "> not closed";
    const element &root = pic.elements[0];
    auto w = root.numbers.find("width"), h = root.numbers.find("height");
    if (w == root.numbers.end() || h == root.numbers.end() || w->second.size() != 1 ||
        h->second.size() != 1)
        return "<svg> without one width and one height";
    pic.width = w->second[0];
    pic.height = h->second[0];
    return "";
}

/* From finite numbers, no text of the picture reads nan or inf. */
string finitetext(const picture &pic)
{
    for (const element &e : pic.elements) {
        string t = lower(e.text);
        for (const char *word : {"nan", "inf"})
            for (size_t p = t.find(word); p != string::npos; p = t.find(word, p + 1))
                if (p == 0 || !isalpha((unsigned char)t[p - 1]))
                    return "<" + e.name + "> reads \"" + cut(e.text) + "\" from finite numbers";
    }
    return "";
}

/* The coordinates of a profile's or a tree's drawing lie inside the
 * picture (a text's anchor included). */
string inside(const picture &pic)
{
    static const std::set<string> across = {"x", "x1", "x2", "cx"}, up = {"y", "y1", "y2", "cy"};
    for (const element &e : pic.elements)
        for (const auto &n : e.numbers) {
            bool x = across.count(n.first), y = up.count(n.first);
            for (double v : n.second)
                if ((x && (v < -0.5 || v > pic.width + 0.5)) ||
                    (y && (v < -0.5 || v > pic.height + 0.5)))
                    return "<" + e.name + "> " + n.first + "=\"" + e.attributes.at(n.first) +
                           "\" outside the picture (" + format("%g", pic.width) + " x " +
                           format("%g", pic.height) + ")";
        }
    return "";
}

/* ---- profiles ---- */

/* What the profile's picture must show: its points in the order of their
 * angles, each angle in (-180, 180], and the populations. */
struct profileexpect {
    vector<std::pair<double, double>> points; /* angle, energy above the lowest */
    double trans = 0, gauche = 0;
};

/* The tick step of an axis of the range: 1, 2 or 5 times a power of ten,
 * the smallest that makes at most 10 steps: the model's own statement of
 * the rule the manual gives, used only to tell whether a profile's axis
 * top lies beyond a double, when the profile is refused. */
double tickstep(double range)
{
    for (double s = 1.0;; s *= 10.0) {
        if (range <= 10.0 * s)
            return s;
        if (range <= 20.0 * s)
            return 2.0 * s;
        if (range <= 50.0 * s)
            return 5.0 * s;
    }
}

/* The top of a profile's energy axis, the first tick at or above the
 * span: a span, or a top, beyond a double is refused. */
double axistop(double span)
{
    if (!isfinite(span))
        return span;
    double step = tickstep(fmax(span, 1.0));
    return step * ceil(span / step);
}

/* The angle brought into (-180, 180], as the manual says a profile's
 * points are: the model's own statement of the rule. */
double wrapped(double angle)
{
    double a = fmod(angle, 360.0);
    if (a > 180.0)
        a -= 360.0;
    else if (a <= -180.0)
        a += 360.0;
    return a;
}

profileexpect expectprofile(const vector<std::pair<double, double>> &read, double t)
{
    profileexpect x;
    double emin = read[0].second;
    for (const auto &p : read)
        emin = std::min(emin, p.second);
    const long double rt = thermalenergy(t);
    long double z = 0, trans = 0;
    for (const auto &p : read) {
        long double rel = (long double)p.second - emin;
        long double w = rel == 0 ? 1.0L : expl(-rel / rt);
        z += w;
        if (fabs(wrapped(p.first)) > 120.0)
            trans += w;
        x.points.push_back({wrapped(p.first), p.second - emin});
    }
    std::stable_sort(x.points.begin(), x.points.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    x.trans = (double)(100 * trans / z);
    x.gauche = (double)(100 * (z - trans) / z);
    return x;
}

/* The curve: from the left edge through every point in the order of their
 * angles to the right edge, each point at its angle, the lowest at the
 * bottom of the frame, every point within it, a lower energy never drawn
 * higher. */
string checkcurve(const profileexpect &x, const element &path)
{
    const vector<double> &d = path.numbers.at("d");
    if (d.size() != 2 * (x.points.size() + 2))
        return "the curve holds " + std::to_string(d.size() / 2 - 2) + " points, the profile " +
               std::to_string(x.points.size());
    if (fabs(d[0] - 80) > 0.01 || fabs(d[d.size() - 2] - 620) > 0.01)
        return "the curve does not run from the left edge to the right";
    vector<size_t> order;
    for (size_t k = 0; k < x.points.size(); k++) {
        double px = d[2 * k + 2];
        if (fabs(px - (80 + 540 * (x.points[k].first + 180) / 360)) > 0.006)
            return "point " + std::to_string(k + 1) + " of the curve at x " + format("%.2f", px) +
                   ", not at its angle " + format("%g", x.points[k].first);
        order.push_back(k);
    }
    for (size_t k = 0; k < d.size(); k += 2)
        if (d[k + 1] < 60 - 0.006 || d[k + 1] > 360 + 0.006)
            return "the curve leaves the frame: y " + format("%.2f", d[k + 1]);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return x.points[a].second < x.points[b].second; });
    if (fabs(d[2 * order[0] + 3] - 360) > 0.006)
        return "the lowest point drawn at y " + format("%.2f", d[2 * order[0] + 3]) +
               ", not at the bottom of the frame";
    for (size_t k = 1; k < order.size(); k++)
        if (d[2 * order[k] + 3] > d[2 * order[k - 1] + 3] + 0.011)
            return "a higher energy drawn lower: points " + std::to_string(order[k - 1] + 1) +
                   " and " + std::to_string(order[k] + 1) + " of the curve";
    return "";
}

string checkprofile(const profileexpect &x, const picture &pic)
{
    if (string bad = inside(pic); !bad.empty())
        return bad;
    const element *curve = nullptr;
    map<string, double> shown;
    for (const element &e : pic.elements) {
        auto id = e.attributes.find("id");
        if (id == e.attributes.end())
            continue;
        if (id->second == "profile" && e.numbers.count("d"))
            curve = &e;
        double v;
        char sign;
        if ((id->second == "trans" || id->second == "gauche") &&
            sscanf(e.text.c_str(), "%*s %lf %c", &v, &sign) == 2 && sign == '%')
            shown[id->second] = v;
    }
    if (curve == nullptr)
        return "no curve (a path with id=\"profile\")";
    if (string bad = checkcurve(x, *curve); !bad.empty())
        return bad;
    if (!shown.count("trans") || !shown.count("gauche"))
        return "no trans or gauche population";
    if (fabs(shown["trans"] - x.trans) > 0.051 || fabs(shown["gauche"] - x.gauche) > 0.051)
        return "trans " + format("%.1f", shown["trans"]) + " % and gauche " +
               format("%.1f", shown["gauche"]) + " %, expected " + format("%.2f", x.trans) +
               " and " + format("%.2f", x.gauche);
    return "";
}

/* ---- trees ---- */

/* Each leaf from its minimum up to its merge, all within the axis, the
 * lowest leaf at its bottom. */
string checktree(const picture &pic)
{
    if (string bad = inside(pic); !bad.empty())
        return bad;
    bool bottom = false;
    for (const element &e : pic.elements) {
        if (e.name != "line" || !e.numbers.count("y1") || !e.numbers.count("y2"))
            continue;
        double y1 = e.numbers.at("y1")[0], y2 = e.numbers.at("y2")[0];
        if (std::min(y1, y2) < 60 - 0.05 || std::max(y1, y2) > 460 + 0.05)
            return "a line beyond the energy axis: y " + format("%.1f", y1) + " to " +
                   format("%.1f", y2);
        auto id = e.attributes.find("id");
        if (id == e.attributes.end() || id->second.compare(0, 4, "leaf") != 0)
            continue;
        if (y1 < y2 - 0.05)
            return id->second + " runs down from its minimum";
        bottom = bottom || fabs(y1 - 460) <= 0.05;
    }
    return bottom ? "" : "no leaf from the bottom of the axis (the global minimum)";
}

/* ---- the inputs ---- */

enum { ORDINARY, HUGE, WIDE, TINY, EQUAL, ONELOW, ONEHIGH };

string energytext(rng &r, double v)
{
    switch (r.below(4)) {
    case 0:
        return format("%.17g", v);
    case 1:
        return format("%g", v);
    default:
        return fabs(v) < 1e-3 && v != 0 ? format("%.17g", v) : format("%.5f", v);
    }
}

/* The energies of n points in one of the styles. */
vector<double> energies(rng &r, size_t n, int style)
{
    static const vector<double> huge = {1e308, -1e308, 1.7e308, -1.7e308, 8.9e307, 0};
    static const vector<double> tiny = {4.9e-324, 1e-320, 0, -1e-310, 2.2e-308, -4.9e-324};
    vector<double> e(n);
    double equal = r.pick(vector<double>{0, 5, 1e308, -1e308, -29.3});
    size_t one = r.below((unsigned)n);
    for (size_t k = 0; k < n; k++) {
        double ordinary = -20 + 5 * sin(0.3 * (double)k) + r.uniform(0, 12);
        switch (style) {
        case HUGE:
            e[k] = r.chance(30) ? r.pick(huge) : ordinary;
            break;
        case WIDE:
            e[k] = r.uniform(-1e300, 1e300);
            break;
        case TINY:
            e[k] = r.pick(tiny) * (double)(1 + r.below(3));
            break;
        case EQUAL:
            e[k] = equal;
            break;
        case ONELOW:
            e[k] = k == one ? r.pick(vector<double>{-1e308, -1.7e308, -1e200}) : ordinary;
            break;
        case ONEHIGH:
            e[k] = k == one ? r.pick(vector<double>{1e308, 1.7e308, 1.7976931348623157e308})
                            : ordinary;
            break;
        default:
            e[k] = ordinary;
        }
    }
    return e;
}

int energystyle(rng &r)
{
    return r.chance(35) ? ORDINARY : 1 + (int)r.below(6);
}

/* A torsion profile of extreme energies, or an ordinary one damaged. */
string plotprofile(rng &r)
{
    static const vector<size_t> counts = {1, 1, 2, 3, 4, 12, 36, 37, 100, 1500, 1501};
    size_t n = r.chance(5) ? 0 : r.pick(counts);
    vector<double> e = energies(r, n, energystyle(r));
    string s = r.chance(85) ? "n-butane C-C-C-C scan, MP2"
                            : r.pick(vector<string>{"", "x", string(200, 'L'), junk(r, 40)});
    s += r.chance(10) ? "\r\n" : "\n";
    double step = 360.0 / (double)std::max<size_t>(n, 1);
    double start = r.pick(vector<double>{-180, 0, -170, 5});
    for (size_t k = 0; k < n; k++) {
        double angle = start + step * (double)k;
        if (r.chance(3))
            angle += r.pick(vector<double>{360, -720, 1e308, 1e20});
        s += "P" + std::to_string(k + 1) + gap(r) + format("%.1f", angle) + gap(r) +
             energytext(r, e[k]) + "\n";
    }
    if (r.chance(10))
        mutate(r, s);
    return s;
}

/* A map of one grid, or of a few points, of extreme energies; a merged
 * optical rotation file now and then. */
string plotmap(rng &r, double *gridstep)
{
    static const vector<double> steps = {10, 10, 10, 30, 60, 120, 15, 5};
    double step = *gridstep = r.pick(steps);
    int per = (int)(360 / step) + 1;
    size_t n = (size_t)per * (size_t)per;
    if (r.chance(15))
        n = r.below((unsigned)n);
    else if (r.chance(15))
        n = 1 + r.below(3);
    const bool rotation = r.chance(15);
    const double origin = r.chance(50) ? -180.0 : 0.0;
    vector<double> e = energies(r, n, energystyle(r));
    vector<string> lines;
    lines.push_back(r.chance(80) ? "MINIMUM: PHI= -80.00  PSI= -60.00  Emin= -29.32105 kcal/mol"
                                 : r.pick(vector<string>{"samplemap: a map", "", junk(r, 30)}));
    lines.push_back(rotation ? "     phi       psi            Erel              OR"
                             : "     phi       psi            Eabs            Erel");
    for (size_t k = 0; k < n; k++) {
        double phi = origin + step * (double)(k / (size_t)per),
               psi = origin + step * (double)(k % (size_t)per);
        string row = format("%.1f", phi) + gap(r) + format("%.1f", psi) + gap(r) +
                     energytext(r, rotation ? fabs(e[k]) : e[k]);
        if (rotation)
            row +=
                gap(r) + (r.chance(10) ? string("-200.00") : energytext(r, r.uniform(-300, 300)));
        lines.push_back(row);
    }
    string s = joinlines(r, lines);
    if (r.chance(10))
        mutate(r, s);
    return s;
}

/* ---- the run ---- */

enum { MAP, TREE, PROFILE };

/* An option as given, its value where it takes one, and whether mapplot
 * takes that value. */
struct plotoption {
    vector<string> tokens;
    bool valid = true;
};

struct plotrun {
    int mode = MAP;
    vector<plotoption> options;
    string input, output;
    bool others = false; /* options of a map with a tree or a profile */
    double t = 298.0;
};

bool validtemperature(const string &v)
{
    double t;
    return wholereal(v, &t) && isfinite(t) && t > 0;
}

bool validbarrier(const string &v)
{
    double b;
    return wholereal(v, &b) && isfinite(b) && b >= 0;
}

bool validrange(const string &v)
{
    double a;
    return wholereal(v, &a) && (a == 0 || a == -180);
}

void value(rng &r, plotrun &p, const char *option, const vector<string> &values,
           bool (*valid)(const string &))
{
    string v = r.pick(values);
    p.options.push_back({{option, v}, valid(v)});
}

/* The options of a run, those of its kind of picture mostly, in any order. */
void plotoptions(rng &r, plotrun &p)
{
    static const vector<string> temperatures = {"298",    "300", "1e-300", "1e308", "77",
                                                "5e-324", "0",   "abc",    "1000"};
    static const vector<string> barriers = {"0", "0.5", "2", "1e308", "-1", "x", "nan"};
    if (p.mode == PROFILE)
        p.options.push_back({{"--profile"}});
    if (p.mode == TREE)
        p.options.push_back({{"--tree"}});
    if (r.chance(40)) {
        value(r, p, r.chance(50) ? "-T" : "--temperature", temperatures, validtemperature);
        wholereal(p.options.back().tokens[1], &p.t);
    }
    if (p.mode != PROFILE && r.chance(40))
        value(r, p, r.chance(50) ? "-b" : "--barrier", barriers, validbarrier);
    const size_t own = p.options.size();
    bool map = p.mode == MAP || r.chance(6); /* options of a map: another picture refuses them */
    if (map && r.chance(25))
        value(r, p, "--range", vector<string>{"0", "-180", "90"}, validrange);
    if (map && r.chance(30))
        p.options.push_back({{"--basins"}});
    if (map && r.chance(20))
        p.options.push_back({{"--smooth"}});
    if (map && r.chance(8))
        p.options.push_back({{"--path", r.pick(vector<string>{"1:2", "2:1", "1:1"})}});
    if (map && r.chance(8))
        p.options.push_back({{r.chance(50) ? "--energy" : "-r"}});
    if (map && r.chance(3))
        p.options.push_back({{r.chance(50) ? "--energy" : "-r"}});
    p.others = p.mode != MAP && p.options.size() > own;
    if (r.chance(3))
        p.options.push_back({{"--scale", "2"}});
    for (size_t k = p.options.size(); k > 1; k--)
        std::swap(p.options[k - 1], p.options[r.below((unsigned)k)]);
}

const vector<string> descriptornames = {"/dev/stdout",      "/proc/self/fd/1",
                                        "/proc//self/fd/1", "/proc/thread-self/fd/1",
                                        "/dev/fd//1",       "/proc/self/fd/./1"};

string plotoutput(rng &r, job &j)
{
    unsigned t = r.below(100);
    string out = t < 55   ? "out.svg"
                 : t < 65 ? "new.svg"
                 : t < 70 ? "OUT.SVG"
                 : t < 76 ? "-"
                 : t < 82 ? r.pick(descriptornames)
                 : t < 86 ? "out.txt"
                 : t < 90 ? "nodir/out.svg"
                 : t < 93 ? "out"
                          : "out.svg";
    if (out == "out.svg" || out == "OUT.SVG" || out == "out.txt")
        j.files[out] = OLDFILE;
    return out;
}

bool todescriptor(const string &out)
{
    return out == "-" ||
           std::find(descriptornames.begin(), descriptornames.end(), out) != descriptornames.end();
}

/* What the command line ends the run with before the input is read, in
 * mapplot's order of its checks: -1 for nothing. */
int commandline(const plotrun &p, const vector<string> &operands, string *why)
{
    bool rotation = false, energy = false, scale = false;
    for (const plotoption &o : p.options) {
        if (!o.valid) {
            *why = "refused: a bad value of " + o.tokens[0];
            return 1;
        }
        bool r = o.tokens[0] == "-r", e = o.tokens[0] == "--energy";
        if ((r && energy) || (e && rotation)) {
            *why = "usage: -r with --energy";
            return 2;
        }
        rotation = rotation || r;
        energy = energy || e;
        scale = scale || o.tokens[0] == "--scale";
    }
    if (operands.size() < 2 || operands.size() > 3) {
        *why = "usage: the operands";
        return 2;
    }
    string ext = lower(p.output.substr(std::min(p.output.size(), p.output.rfind('.'))));
    if (!todescriptor(p.output) && ext != ".svg") {
        *why = "refused: an unknown picture type";
        return 1;
    }
    if (scale) {
        *why = "refused: --scale for an SVG";
        return 1;
    }
    if (p.others || (p.mode != MAP && operands.size() == 3)) {
        *why = "refused: options of a map with another picture";
        return 1;
    }
    return -1;
}

/* What mapplot must do with a profile: draw it (x then says how), or
 * refuse it; the kind of the run. */
string modelprofile(const plotrun &p, const string &content, bool tostdout, profileexpect &x)
{
    vector<std::pair<double, double>> points;
    bool allfinite = true;
    int n = p.input == "in.dat" ? scanned(content, true, &allfinite, &points) : 0;
    double lo = n > 0 ? points[0].second : 0, hi = lo;
    for (const auto &q : points) {
        lo = fmin(lo, q.second);
        hi = fmax(hi, q.second);
    }
    if (n <= 0 || !allfinite || !isfinite(axistop(hi - lo)))
        return "profile refused";
    if (p.output.find('/') != string::npos && !tostdout)
        return "profile, output cannot be opened";
    x = expectprofile(points, p.t);
    return "profile drawn";
}

} // namespace

string checkpicture(const string &svg)
{
    picture pic;
    return parsepicture(svg, pic);
}

/* mapplot: a profile, the tree of a map or a map, drawn as an SVG. A
 * profile's picture is modelled whole; which maps it draws is not: a
 * picture written must pass the checks, a refusal leave the old file. */
job mapplotjob(rng &r)
{
    job j;
    plotrun p;
    unsigned m = r.below(100);
    p.mode = m < 45 ? PROFILE : m < 70 ? TREE : MAP;
    double step = 10;
    string content = p.mode == PROFILE ? plotprofile(r) : plotmap(r, &step);
    p.input = r.chance(97) ? "in.dat" : "missing.dat";
    j.files["in.dat"] = content;
    p.output = plotoutput(r, j);
    plotoptions(r, p);
    /* The basins of a 5-degree map, some hundreds, take seconds to place
     * their labels, and under the sanitizers longer than a run may last. */
    if (step < 10 && p.mode == MAP)
        p.options.erase(std::remove_if(p.options.begin(), p.options.end(),
                                       [](const plotoption &o) {
                                           return o.tokens[0] == "--basins" ||
                                                  o.tokens[0] == "--path";
                                       }),
                        p.options.end());
    vector<string> operands = {p.input, p.output};
    if (r.chance(p.mode == MAP ? 20 : 3))
        operands.push_back(r.pick(vector<string>{"5", "100", "0.5", "1e308", "abc"}));
    if (r.chance(2))
        operands.pop_back();
    for (const plotoption &o : p.options)
        j.args.insert(j.args.end(), o.tokens.begin(), o.tokens.end());
    j.args.insert(r.chance(80) ? j.args.end() : j.args.begin(), operands.begin(), operands.end());

    const bool tostdout = todescriptor(p.output);
    if (tostdout && p.output != "-")
        streams = STREAMS_NORMAL;
    j.streams = streams;
    if (tostdout && streams == STREAMS_NORMAL)
        j.stdoutbefore = "text before the run\n";
    j.output = tostdout ? "" : p.output;
    j.silent = true;
    string all = lower(content);
    const bool finite = all.find("nan") == string::npos && all.find("inf") == string::npos;

    j.status = commandline(p, operands, &j.kind);
    if (j.status >= 0)
        return j;
    j.status = 1;
    auto x = std::make_shared<profileexpect>();
    if (p.mode == PROFILE) {
        j.kind = modelprofile(p, content, tostdout, *x);
        if (j.kind != "profile drawn")
            return j;
    } else {
        j.unmodelled = true;
        j.kind = p.mode == TREE ? "tree" : "map";
    }
    j.status = 0;
    j.mustwrite = !tostdout;
    j.silent = !(tostdout && !j.unmodelled);
    const int mode = p.mode;
    j.verify = [x, mode, finite](const string &svg) -> string {
        picture pic;
        if (string bad = parsepicture(svg, pic); !bad.empty())
            return "the picture " + bad;
        if (string bad = finite ? finitetext(pic) : ""; !bad.empty())
            return "the picture " + bad;
        if (mode == PROFILE)
            return checkprofile(*x, pic);
        return mode == TREE ? checktree(pic) : inside(pic);
    };
    return j;
}

} // namespace procfuzz
