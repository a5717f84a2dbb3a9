#include "labels.h"

#include <math.h>

#include <algorithm>
#include <numeric>

#include "fonttext.h"

/* The text's box around the baseline, in ems (DejaVu Sans). */
static const double ASCENT = 0.93, DESCENT = 0.24;
/* The plate's padding around the text's box, and the least gap between two
 * plates and between a plate and a marker's box, in pixels. */
static const double PADX = 3.0, PADY = 1.5, GAP = 1.0;
/* The places tried around a marker: rings RINGSTEP pixels apart. */
static const int RINGS = 4;
static const double RINGSTEP = 6.0;
/* The wider search for a number: plates on a lattice of this step. */
static const double LATTICE = 3.0;
/* A plate no farther from its marker's edge than this needs no line. */
static const double NEAR = 3.0;
/* The side of the squares that hold what is placed, for looking it up:
 * each place tried meets only what lies in its squares. Looking through
 * everything placed took 1.00 s against 0.41 s for a random 1-degree map
 * of 14,468 basins (-b 0), and 0.08 s against 0.03 s for a 10-degree one
 * of 144, in the release build. */
static const double BUCKET = 24.0;

double labelwidth(const std::string &text, double size)
{
    return madetextwidth(text.c_str(), size) + 0.05 * size; /* with a margin */
}

static bool same(const labelbox &a, const labelbox &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

static labelbox boxof(const labelmark &m)
{
    return {m.x - m.radius, m.y - m.radius, m.x + m.radius, m.y + m.radius};
}

static bool overlap(const labelbox &a, const labelbox &b, double gap)
{
    return a.left < b.right + gap && b.left < a.right + gap && a.top < b.bottom + gap &&
           b.top < a.bottom + gap;
}

/* Whether the segment from (x0, y0) to (x1, y1) meets the inside of the
 * box (Liang and Barsky). */
static bool crosses(double x0, double y0, double x1, double y1, const labelbox &b)
{
    const double dx = x1 - x0, dy = y1 - y0;
    const double d[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - b.left, b.right - x0, y0 - b.top, b.bottom - y0};
    double t0 = 0.0, t1 = 1.0;

    for (int e = 0; e < 4; e++) {
        if (d[e] == 0.0) {
            if (q[e] <= 0.0)
                return false;
            continue;
        }
        const double t = q[e] / d[e];
        if (d[e] < 0.0)
            t0 = fmax(t0, t);
        else
            t1 = fmin(t1, t);
    }
    return t0 < t1;
}

namespace
{

/* What is placed: markers' boxes, plates and lines, each looked up by the
 * squares of the frame that its box meets. */
class occupancy
{
  public:
    explicit occupancy(const labelbox &frame)
        : frame(frame), columns((long)ceil((frame.right - frame.left) / BUCKET) + 1),
          rows((long)ceil((frame.bottom - frame.top) / BUCKET) + 1),
          buckets((size_t)(columns * rows))
    {
    }
    void add(const labelbox &box, bool plate)
    {
        store({box, plate, false, 0, 0, 0, 0});
    }
    void addline(double x0, double y0, double x1, double y1)
    {
        store({{fmin(x0, x1), fmin(y0, y1), fmax(x0, x1), fmax(y0, y1)},
               false,
               true,
               x0,
               y0,
               x1,
               y1});
    }
    /* Whether the plate lies inside the frame, clear of all. */
    bool free(const labelbox &plate) const
    {
        if (plate.left < frame.left + GAP || plate.right > frame.right - GAP ||
            plate.top < frame.top + GAP || plate.bottom > frame.bottom - GAP)
            return false;
        bool clear = true;
        visit(plate, GAP, [&](const item &it) {
            clear = clear && (it.line ? !crosses(it.x0, it.y0, it.x1, it.y1, plate)
                                      : !overlap(it.box, plate, GAP));
        });
        return clear;
    }
    /* Whether the line crosses no plate, and with markers no marker but its
     * own, mine. */
    bool clearline(double x0, double y0, double x1, double y1, const labelbox &mine,
                   bool markers) const
    {
        const labelbox box = {fmin(x0, x1), fmin(y0, y1), fmax(x0, x1), fmax(y0, y1)};
        bool clear = true;
        visit(box, 0.0, [&](const item &it) {
            clear = clear && (it.line || (!it.plate && (!markers || same(it.box, mine))) ||
                              !crosses(x0, y0, x1, y1, it.box));
        });
        return clear;
    }

  private:
    struct item {
        labelbox box;
        bool plate, line;
        double x0, y0, x1, y1;
    };
    labelbox frame;
    long columns, rows;
    std::vector<std::vector<size_t>> buckets;
    std::vector<item> items;

    long bucketof(double at, double from, long n) const
    {
        const double k = floor((at - from) / BUCKET);
        return k < 0 ? 0 : k >= n ? n - 1 : (long)k;
    }
    template <class F> void visit(const labelbox &b, double gap, F f) const
    {
        const long c0 = bucketof(b.left - gap, frame.left, columns),
                   c1 = bucketof(b.right + gap, frame.left, columns);
        const long r0 = bucketof(b.top - gap, frame.top, rows),
                   r1 = bucketof(b.bottom + gap, frame.top, rows);
        for (long r = r0; r <= r1; r++)
            for (long c = c0; c <= c1; c++)
                for (size_t k : buckets[(size_t)(r * columns + c)])
                    f(items[k]);
    }
    void store(const item &it)
    {
        const long c0 = bucketof(it.box.left, frame.left, columns),
                   c1 = bucketof(it.box.right, frame.left, columns);
        const long r0 = bucketof(it.box.top, frame.top, rows),
                   r1 = bucketof(it.box.bottom, frame.top, rows);
        for (long r = r0; r <= r1; r++)
            for (long c = c0; c <= c1; c++)
                buckets[(size_t)(r * columns + c)].push_back(items.size());
        items.push_back(it);
    }
};

} // namespace

/* The place of a text of width w with its plate's top left corner at (x,
 * y). */
static labelplace placeat(double x, double y, double w)
{
    labelplace p = {};

    p.shown = true;
    p.x = x + PADX;
    p.y = y + PADY + ASCENT * LABELSIZE;
    p.plate = {x, y, x + w + 2 * PADX, y + (ASCENT + DESCENT) * LABELSIZE + 2 * PADY};
    return p;
}

/* The plate in direction (dx, dy) (each -1, 0 or 1) from the marker, d
 * pixels beyond its centre: beside, above or below it, or at a corner. */
static labelplace around(const labelmark &m, double w, int dx, int dy, double d)
{
    const labelplace p = placeat(0.0, 0.0, w);
    const double pw = p.plate.right, ph = p.plate.bottom;
    const double x = dx > 0 ? m.x + d : dx < 0 ? m.x - d - pw : m.x - pw / 2;
    const double y = dy > 0 ? m.y + d : dy < 0 ? m.y - d - ph : m.y - ph / 2;

    return placeat(x, y, w);
}

/* The first free place of the 8 around the marker, ring by ring: to the
 * upper right first, as a label is read, then the other corners, the
 * sides, above and below. */
static bool nearplace(const occupancy &o, const labelmark &m, double w, labelplace *out)
{
    static const int DIRS[8][2] = {{1, -1}, {1, 1},  {-1, -1}, {-1, 1},
                                   {1, 0},  {-1, 0}, {0, -1},  {0, 1}};

    for (int ring = 0; ring < RINGS; ring++)
        for (const auto &dir : DIRS) {
            const labelplace p = around(m, w, dir[0], dir[1], m.radius + GAP + ring * RINGSTEP);

            if (o.free(p.plate)) {
                *out = p;
                return true;
            }
        }
    return false;
}

/* The point of the box nearest to (x, y). */
static void nearest(const labelbox &b, double x, double y, double *px, double *py)
{
    *px = fmin(fmax(x, b.left), b.right);
    *py = fmin(fmax(y, b.top), b.bottom);
}

/* A plate at the lattice point (i, j) around the marker, with the line to
 * it where it lies away from the marker. Returns whether it is free and its
 * line crosses no plate, and where strict no other marker; *spot whether
 * the plate alone is free. */
static bool farat(const occupancy &o, const labelmark &m, double w, long i, long j, bool strict,
                  labelplace *out, bool *spot)
{
    labelplace p = placeat(0.0, 0.0, w);
    const double cx = m.x + i * LATTICE, cy = m.y + j * LATTICE;

    p = placeat(cx - p.plate.right / 2, cy - p.plate.bottom / 2, w);
    if (!o.free(p.plate))
        return false;
    *spot = true;
    double px, py;
    nearest(p.plate, m.x, m.y, &px, &py);
    const double d = hypot(px - m.x, py - m.y);
    if (d > m.radius + NEAR) {
        p.leader = true;
        p.x0 = m.x + (px - m.x) * m.radius / d;
        p.y0 = m.y + (py - m.y) * m.radius / d;
        p.x1 = px;
        p.y1 = py;
        if (!o.clearline(p.x0, p.y0, p.x1, p.y1, boxof(m), strict))
            return false;
    }
    *out = p;
    return true;
}

/* The free place whose plate's centre lies nearest to the marker, on the
 * lattice over the whole frame: rings of lattice points one step farther
 * out each, until a ring lies farther than the nearest found. *spot tells
 * whether any plate was free, its line aside. */
static bool farplace(const occupancy &o, const labelbox &frame, const labelmark &m, double w,
                     bool strict, labelplace *out, bool *spot)
{
    const double reach =
        fmax(fmax(m.x - frame.left, frame.right - m.x), fmax(m.y - frame.top, frame.bottom - m.y));
    const long last = (long)ceil(reach / LATTICE);
    double best = HUGE_VAL;

    *spot = false;
    for (long r = 0; r <= last && r * LATTICE <= best; r++)
        for (long i = -r; i <= r; i++)
            for (long j = -r; j <= r; j += (i == -r || i == r || r == 0) ? 1 : 2 * r) {
                const double d = hypot((double)i, (double)j) * LATTICE;
                labelplace p;

                if (d < best && farat(o, m, w, i, j, strict, &p, spot)) {
                    best = d;
                    *out = p;
                }
            }
    return best < HUGE_VAL;
}

/* Places the marks' texts (full or numbers) in the order by near places,
 * the first numbered of them only; with far, then the rest by far places.
 * Returns whether every one of those was shown. */
static bool placeall(const std::vector<labelmark> &marks, const std::vector<labelbox> &others,
                     const labelbox &frame, const std::vector<size_t> &order, bool full,
                     size_t numbered, std::vector<labelplace> *places)
{
    occupancy o(frame);
    std::vector<size_t> left;
    double failed = HUGE_VAL; /* the narrowest plate that found no free spot at all */

    for (const labelmark &m : marks)
        o.add(boxof(m), false);
    for (const labelbox &b : others)
        o.add(b, false);
    places->assign(marks.size(), labelplace{});
    for (size_t k : order) {
        const labelmark &m = marks[k];
        labelplace &p = (*places)[k];

        if (k >= numbered)
            continue;
        if (!nearplace(o, m, labelwidth(full ? m.full : m.number, LABELSIZE), &p)) {
            if (full)
                return false;
            left.push_back(k);
            continue;
        }
        o.add(p.plate, true);
    }
    for (size_t k : left) {
        const double w = labelwidth(marks[k].number, LABELSIZE);
        labelplace &p = (*places)[k];
        bool spot;

        if (w >= failed)
            continue;
        /* A line over other markers only where no line passes them. */
        if (!farplace(o, frame, marks[k], w, true, &p, &spot) &&
            (!spot || !farplace(o, frame, marks[k], w, false, &p, &spot))) {
            if (!spot)
                failed = w;
            continue;
        }
        o.add(p.plate, true);
        if (p.leader)
            o.addline(p.x0, p.y0, p.x1, p.y1);
    }
    return left.empty();
}

labellayout placelabels(const std::vector<labelmark> &marks, const std::vector<labelbox> &others,
                        const labelbox &frame, size_t numbered)
{
    std::vector<size_t> order(marks.size());
    labellayout layout;

    std::iota(order.begin(), order.end(), (size_t)0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return marks[a].percent > marks[b].percent; });
    layout.numbers = !placeall(marks, others, frame, order, true, marks.size(), &layout.places);
    if (layout.numbers)
        placeall(marks, others, frame, order, false, numbered, &layout.places);
    return layout;
}
