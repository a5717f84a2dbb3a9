#ifndef UNIONFIND_H
#define UNIONFIND_H

#include <stddef.h>

#include <vector>

/* Disjoint sets of the numbers 0 to n - 1, each named by its root. A join
 * keeps the root that the caller names, so that a set can be named by its
 * first member (a basin by its lowest minimum, say); find halves the way to
 * the root as it goes. */
class unionfind
{
  public:
    explicit unionfind(size_t n) : parent_(n)
    {
        for (size_t k = 0; k < n; k++)
            parent_[k] = k;
    }

    size_t find(size_t k)
    {
        while (parent_[k] != k)
            k = parent_[k] = parent_[parent_[k]];
        return k;
    }

    /* Joins the set of k to that of into, whose root stays the root. */
    void join(size_t k, size_t into)
    {
        const size_t root = find(k), to = find(into);

        parent_[root] = to;
    }

  private:
    std::vector<size_t> parent_;
};

#endif
