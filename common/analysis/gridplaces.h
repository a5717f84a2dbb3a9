#ifndef GRIDPLACES_H
#define GRIDPLACES_H

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "analysis/maptable.h"

/* The number of no row or cell, at a place that holds none. */
const size_t NOCELL = SIZE_MAX;

/*
 * A number at each place i * n + j of a grid that holds one: first the row
 * kept there, later, once the cells are in order, its cell. The places are
 * in a table of every place when the grid is not much larger than the map,
 * else held as (place, number) pairs sorted by place and searched; the two
 * differ nowhere else.
 */
class gridplaces
{
  public:
    /* Whether a table of every place of a grid of places places costs not
     * much more than the map of rows rows. */
    static bool tablefits(uint64_t places, size_t rows)
    {
        return places <= 16 * (uint64_t)rows + 65536;
    }

    /* Each place of the rows (place[r] that of rows[r]) with the row kept
     * there: the lower energy, the earlier row on a tie; in a table of all
     * places places, or searched. */
    gridplaces(const std::vector<maprow> &rows, const std::vector<uint64_t> &place, uint64_t places,
               bool table);
    /* Each place of place, which holds none twice, with its index there. */
    gridplaces(const std::vector<uint64_t> &place, uint64_t places, bool table);

    /* The number at place p, NOCELL where there is none. */
    size_t find(uint64_t p) const
    {
        if (table_)
            return at_[(size_t)p];
        auto it = std::lower_bound(held_.begin(), held_.end(), std::make_pair(p, (size_t)0));
        return it != held_.end() && it->first == p ? it->second : NOCELL;
    }

    /* The number at place p, which holds one. */
    size_t &held(uint64_t p)
    {
        if (table_)
            return at_[(size_t)p];
        return std::lower_bound(held_.begin(), held_.end(), std::make_pair(p, (size_t)0))->second;
    }

    /* The places that hold a number. */
    size_t size() const
    {
        return count_;
    }

    /* visit(place, number) for each place that holds a number, by place. */
    template <class visitor> void each(visitor visit) const
    {
        if (!table_) {
            for (const auto &h : held_)
                visit(h.first, h.second);
            return;
        }
        for (size_t p = 0; p < at_.size(); p++)
            if (at_[p] != NOCELL)
                visit((uint64_t)p, at_[p]);
    }

  private:
    bool table_;
    size_t count_ = 0;
    std::vector<size_t> at_;                        /* with a table: by place */
    std::vector<std::pair<uint64_t, size_t>> held_; /* else: by place */
};

#endif
