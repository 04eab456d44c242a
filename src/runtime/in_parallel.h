// Two pieces of work at once, for the steps that split a big job in halves.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>

#include "runtime/work_sizes.h"

namespace qmc {

// Runs first on a thread of its own and second on this one, and waits for
// both. A failure is rethrown here, the first piece's before the second's,
// so that the failure reported does not depend on which thread was quicker.
template <class First, class Second>
void inParallel(First first, Second second) {
    std::exception_ptr firstFailure, secondFailure;
    std::thread helper([&] {
        try {
            first();
        } catch (...) {
            firstFailure = std::current_exception();
        }
    });
    try {
        second();
    } catch (...) {
        secondFailure = std::current_exception();
    }
    helper.join();
    if (firstFailure) std::rethrow_exception(firstFailure);
    if (secondFailure) std::rethrow_exception(secondFailure);
}

// std::sort by less, the halves of a big range sorted on two threads and
// then merged. With a less that orders every element the result is the one
// std::sort gives.
template <class Iterator, class Less>
void sortInParallel(Iterator begin, Iterator end, Less less) {
    if (end - begin < static_cast<std::ptrdiff_t>(kSortOnTwoThreadsFrom)) {
        std::sort(begin, end, less);
        return;
    }
    const Iterator middle = begin + (end - begin) / 2;
    inParallel([&] { std::sort(begin, middle, less); }, [&] { std::sort(middle, end, less); });
    std::inplace_merge(begin, middle, end, less);
}

// Runs work(from, to) over [0, n): in two halves on two threads from
// twoFrom on, else at once on this thread.
template <class Work>
void overHalves(std::size_t n, std::size_t twoFrom, Work work) {
    if (n < twoFrom) {
        work(std::size_t{0}, n);
        return;
    }
    inParallel([&] { work(std::size_t{0}, n / 2); }, [&] { work(n / 2, n); });
}

}  // namespace qmc
