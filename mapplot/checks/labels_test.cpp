#include "labels.h"

#include <gtest/gtest.h>
#include <math.h>

#include <random>
#include <string>
#include <vector>

namespace
{

/* The sizes worked out by hand from DejaVu Sans' advance widths at 13 px
 * and a margin of 0.05 em: "1: 9 %" is 3.195 em wide and "1" 0.636 em,
 * each with 3 px of padding either side; a plate is 0.93 + 0.24 em high
 * and 1.5 px more above and below. */
const double FULLPLATE = 3.245 * 13 + 6, NUMBERPLATE = 0.686 * 13 + 6, PLATEHIGH = 1.17 * 13 + 3;

const labelbox FRAME = {0, 0, 400, 400};

labelmark markat(double x, double y, double percent = 9.0, const char *number = "1")
{
    return {x, y, 3.0, percent, std::string(number) + ": 9 %", number};
}

/* The plate where it is expected, its text inside from its padding. */
void expectplate(const labelplace &p, double left, double top, double width)
{
    EXPECT_TRUE(p.shown);
    EXPECT_NEAR(p.plate.left, left, 1e-9);
    EXPECT_NEAR(p.plate.top, top, 1e-9);
    EXPECT_NEAR(p.plate.right, left + width, 1e-9);
    EXPECT_NEAR(p.plate.bottom, top + PLATEHIGH, 1e-9);
    EXPECT_NEAR(p.x, left + 3, 1e-9);
    EXPECT_NEAR(p.y, top + 1.5 + 0.93 * 13, 1e-9);
}

/* A plate above a marker at y 200 of radius 3 ends a pixel above its box,
 * at 196; one beside it starts a pixel beyond its box. */
TEST(PlaceLabels, TheFirstFreePlaceAroundTheMarker)
{
    const struct {
        const char *what;
        double x, y;
        std::vector<labelbox> others;
        double left, top;
    } cases[] = {
        {"in the open: to the upper right", 200, 200, {}, 204, 196 - PLATEHIGH},
        {"at the top of the plot: to the lower right", 200, 10, {}, 204, 14},
        {"at the right: to the upper left", 390, 200, {}, 386 - FULLPLATE, 196 - PLATEHIGH},
        {"in the upper right corner: to the lower left", 390, 10, {}, 386 - FULLPLATE, 14},
        /* Walls 1 px beside the marker's box either side leave no place
         * next to it; the next ring is 6 px farther out. */
        {"between walls beside it: to the upper right, a ring farther out",
         200,
         200,
         {{194, 100, 196, 300}, {204, 100, 206, 300}},
         210,
         190 - PLATEHIGH},
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const labellayout layout = placelabels({markat(c.x, c.y)}, c.others, FRAME, 1);

        EXPECT_FALSE(layout.numbers);
        expectplate(layout.places[0], c.left, c.top, FULLPLATE);
        EXPECT_FALSE(layout.places[0].leader);
    }
}

/* Two basins of one place: the larger takes the upper right, the other the
 * lower right beneath it; of two as large the first. */
TEST(PlaceLabels, TheLargerPopulationChoosesFirst)
{
    const struct {
        double first, second;
        size_t upper;
    } cases[] = {{10, 90, 1}, {90, 10, 0}, {50, 50, 0}};

    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " and " + std::to_string(c.second));
        const labellayout layout = placelabels(
            {markat(200, 200, c.first, "1"), markat(200, 200, c.second, "2")}, {}, FRAME, 2);

        expectplate(layout.places[c.upper], 204, 196 - PLATEHIGH, FULLPLATE);
        expectplate(layout.places[1 - c.upper], 204, 204, FULLPLATE);
    }
}

/* A wall at x 50 leaves the marker at x 25 a room 48 px wide, too narrow
 * for its full label's plate: all the labels are numbers, those of the
 * first numbered marks. */
TEST(PlaceLabels, NumbersWhereAFullLabelFindsNoPlace)
{
    const struct {
        const char *what;
        std::vector<labelbox> others;
        size_t numbered;
        bool numbers;
        double width;
        bool secondshown;
    } cases[] = {
        {"without the wall: the full labels", {}, 2, false, FULLPLATE, true},
        {"with the wall: numbers", {{50, 0, 51, 400}}, 2, true, NUMBERPLATE, true},
        {"with the wall, the first numbered: the second left out",
         {{50, 0, 51, 400}},
         1,
         true,
         NUMBERPLATE,
         false},
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const labellayout layout = placelabels(
            {markat(300, 200, 60, "1"), markat(25, 200, 40, "2")}, c.others, FRAME, c.numbered);

        EXPECT_EQ(layout.numbers, c.numbers);
        expectplate(layout.places[0], 304, 196 - PLATEHIGH, c.width);
        if (c.secondshown) {
            expectplate(layout.places[1], 29, 196 - PLATEHIGH, c.width);
        } else {
            EXPECT_FALSE(layout.places[1].shown);
        }
    }
}

/*
 * The marker at (200, 200) inside a box X from (100, 100) to (240, 300)
 * finds no place near it, nor a line that keeps off X. The one way out to
 * the right is a corridor from y 190 to 210 between two boxes, and the
 * larger basin's marker at (237, 200) takes its mouth, x 241 to 256, for
 * its number. The nearest free place beyond, centred at x 266, would have
 * its line through that plate; the next are 111 px away, on the lattice
 * of 3 px: left of X, above it and below it, and the search meets the one
 * to the left first.
 */
TEST(PlaceLabels, ANumberFarAwayHasALineCrossingNoPlate)
{
    const std::vector<labelbox> others = {
        {100, 100, 240, 300}, {241, 0, 400, 189}, {241, 211, 400, 400}};
    const labellayout layout =
        placelabels({markat(200, 200, 40, "2"), markat(237, 200, 60, "1")}, others, FRAME, 2);
    const labelplace &far = layout.places[0];

    EXPECT_TRUE(layout.numbers);
    expectplate(layout.places[1], 241, 200 - PLATEHIGH / 2, NUMBERPLATE);
    EXPECT_FALSE(layout.places[1].leader);
    expectplate(far, 89 - NUMBERPLATE / 2, 200 - PLATEHIGH / 2, NUMBERPLATE);
    ASSERT_TRUE(far.leader);
    EXPECT_NEAR(far.x0, 197, 1e-9);
    EXPECT_NEAR(far.y0, 200, 1e-9);
    EXPECT_NEAR(far.x1, 89 + NUMBERPLATE / 2, 1e-9);
    EXPECT_NEAR(far.y1, 200, 1e-9);
}

/*
 * Two markers in a slit from y 195 to 205 through a box from (150, 150) to
 * (250, 250), too narrow for a plate. The larger basin's, at x 200, has
 * the nearest free places 60 px away either side, on the lattice of 3 px;
 * the line to the left would cross the other marker, at x 185, so it takes
 * the right. The other's nearest is to the left, 45 px away.
 */
TEST(PlaceLabels, ALineKeepsOffOtherMarkersWhereItCan)
{
    const labellayout layout = placelabels({markat(200, 200, 60, "1"), markat(185, 200, 40, "2")},
                                           {{150, 150, 250, 195}, {150, 205, 250, 250}}, FRAME, 2);
    const labelplace &first = layout.places[0], &second = layout.places[1];

    EXPECT_TRUE(layout.numbers);
    expectplate(first, 260 - NUMBERPLATE / 2, 200 - PLATEHIGH / 2, NUMBERPLATE);
    ASSERT_TRUE(first.leader);
    EXPECT_NEAR(first.x0, 203, 1e-9);
    EXPECT_NEAR(first.x1, 260 - NUMBERPLATE / 2, 1e-9);
    expectplate(second, 140 - NUMBERPLATE / 2, 200 - PLATEHIGH / 2, NUMBERPLATE);
    ASSERT_TRUE(second.leader);
    EXPECT_NEAR(second.x0, 182, 1e-9);
    EXPECT_NEAR(second.x1, 140 + NUMBERPLATE / 2, 1e-9);
}

/* Inside the box by more than a rounding. */
bool inside(double x, double y, const labelbox &b)
{
    return b.left + 1e-9 < x && x < b.right - 1e-9 && b.top + 1e-9 < y && y < b.bottom - 1e-9;
}

bool overlap(const labelbox &a, const labelbox &b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

/* Many markers close together, each numbered, by a fixed sequence. */
std::vector<labelmark> crowd(bool lattice, size_t n, double side, unsigned seed)
{
    std::mt19937 next(seed);
    std::vector<labelmark> marks;

    for (size_t k = 0; k < n; k++) {
        const double x =
            lattice ? 12.0 + 24.0 * (double)(k % 10) : (double)(next() % 10000) / 1e4 * side;
        const double y =
            lattice ? 12.0 + 24.0 * (double)(k / 10) : (double)(next() % 10000) / 1e4 * side;

        marks.push_back(markat(x, y, (double)(next() % 1000) / 10, std::to_string(k + 1).c_str()));
    }
    return marks;
}

struct scene {
    const char *what;
    std::vector<labelmark> marks;
    std::vector<labelbox> others;
    labelbox frame;
    size_t numbered;
};

/* The plate of mark k inside the plot, over no marker, no other box and no
 * other plate. */
void expectplateapart(const scene &c, const labellayout &layout, size_t k)
{
    const labelbox &b = layout.places[k].plate;

    if (b.left < c.frame.left || b.right > c.frame.right || b.top < c.frame.top ||
        b.bottom > c.frame.bottom)
        ADD_FAILURE() << "outside the plot";
    for (size_t l = 0; l < c.marks.size(); l++) {
        const labelmark &o = c.marks[l];

        if (overlap(b, {o.x - o.radius, o.y - o.radius, o.x + o.radius, o.y + o.radius}))
            ADD_FAILURE() << "over the marker of " << o.number;
        if (l != k && layout.places[l].shown && overlap(b, layout.places[l].plate))
            ADD_FAILURE() << "over the plate of " << o.number;
    }
    for (const labelbox &o : c.others)
        if (overlap(b, o))
            ADD_FAILURE() << "over another box";
}

/* The line of mark k from its marker's edge to the point of its plate
 * nearest to the marker, through no plate, by 1000 points along it; or
 * without a line, the plate no farther than the fourth ring of places at a
 * corner, (3 + 1 + 18) sqrt 2 = 31.1 px from the marker's centre. */
void expectline(const scene &c, const labellayout &layout, size_t k)
{
    const labelplace &p = layout.places[k];
    const labelmark &m = c.marks[k];
    const double px = fmin(fmax(m.x, p.plate.left), p.plate.right),
                 py = fmin(fmax(m.y, p.plate.top), p.plate.bottom);

    if (!p.leader) {
        EXPECT_LE(hypot(px - m.x, py - m.y), 31.2);
        return;
    }
    EXPECT_NEAR(hypot(p.x0 - m.x, p.y0 - m.y), m.radius, 1e-9);
    EXPECT_NEAR(p.x1, px, 1e-9);
    EXPECT_NEAR(p.y1, py, 1e-9);
    for (size_t l = 0; l < c.marks.size(); l++)
        for (int s = 0; s <= 1000 && layout.places[l].shown; s++)
            if (inside(p.x0 + (p.x1 - p.x0) * s / 1000, p.y0 + (p.y1 - p.y0) * s / 1000,
                       layout.places[l].plate)) {
                ADD_FAILURE() << "the line crosses the plate of " << c.marks[l].number;
                break;
            }
}

/* Crowds of numbers, some far from their markers with lines and some left
 * out: what holds of every layout, checked on the boxes and lines alone. */
TEST(PlaceLabels, CrowdedPlatesApartInsideThePlotAndLinesCrossingNone)
{
    const scene scenes[] = {
        {"a lattice 24 px apart", crowd(true, 100, 0, 1), {}, {0, 0, 300, 300}, 100},
        {"scattered", crowd(false, 300, 300, 2), {{100, 100, 130, 110}}, {0, 0, 300, 300}, 256},
        {"scattered wider", crowd(false, 100, 300, 3), {}, {0, 0, 300, 300}, 100},
    };

    for (const scene &c : scenes) {
        SCOPED_TRACE(c.what);
        const labellayout layout = placelabels(c.marks, c.others, c.frame, c.numbered);
        size_t shown = 0, leaders = 0;

        EXPECT_TRUE(layout.numbers);
        for (size_t k = 0; k < c.marks.size(); k++)
            if (layout.places[k].shown) {
                SCOPED_TRACE("label " + c.marks[k].number);
                expectplateapart(c, layout, k);
                expectline(c, layout, k);
                shown++;
                leaders += layout.places[k].leader;
            }
        EXPECT_GT(leaders, 0u);
        EXPECT_GT(shown, leaders);
        EXPECT_LT(shown, c.marks.size());
    }
}

} // namespace
