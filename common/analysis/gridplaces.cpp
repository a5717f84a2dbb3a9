/*
 * Builds the lookup from grid place to number in one of two forms, a table indexed by place or
 * pairs sorted for binary search, each constructor filling just the form that table selects.
 */
#include "analysis/gridplaces.h"

gridplaces::gridplaces(const std::vector<maprow> &rows, const std::vector<uint64_t> &place,
                       uint64_t places, bool table)
    : table_(table)
{
    if (table_) {
        at_.assign((size_t)places, NOCELL);
        for (size_t r = 0; r < rows.size(); r++) {
            size_t &s = at_[(size_t)place[r]];

            if (s == NOCELL) {
                s = r;
                count_++;
            } else if (rows[r].energy < rows[s].energy)
                s = r;
        }
        return;
    }
    /* By place, then row: the first row of a place is its earliest. */
    held_.reserve(rows.size());
    for (size_t r = 0; r < rows.size(); r++)
        held_.emplace_back(place[r], r);
    std::sort(held_.begin(), held_.end());
    size_t kept = 0;
    // Compacts in place: kept never passes k, and held_[kept - 1] is the pair retained for the
    // current place. Energies 5, 3, 3 in rows 0, 1, 2 leave row 1, as only a strictly lower energy
    // replaces.
    for (size_t k = 0; k < held_.size(); k++)
        if (k == 0 || held_[k].first != held_[kept - 1].first)
            held_[kept++] = held_[k];
        else if (rows[held_[k].second].energy < rows[held_[kept - 1].second].energy)
            held_[kept - 1] = held_[k];
    held_.resize(kept);
    count_ = kept;
}

gridplaces::gridplaces(const std::vector<uint64_t> &place, uint64_t places, bool table)
    : table_(table), count_(place.size())
{
    if (table_) {
        at_.assign((size_t)places, NOCELL);
        for (size_t k = 0; k < place.size(); k++)
            at_[(size_t)place[k]] = k;
        return;
    }
    held_.reserve(place.size());
    for (size_t k = 0; k < place.size(); k++)
        held_.emplace_back(place[k], k);
    // The binary search in find needs this order by place.
    std::sort(held_.begin(), held_.end());
}
