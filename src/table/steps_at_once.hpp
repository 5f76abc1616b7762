// Independent steps done at once, each on a thread borrowed from the process's
// budget when one is free (table/thread_budget.hpp), and one after another on
// the calling thread when none is. Every step runs to its end whatever the
// others do; the failure raised afterwards is that of the first failing step in
// the order given, so the caller reports the same failure as when the steps ran
// one after another and the first failure stopped the rest.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <initializer_list>
#include <vector>

#include "table/parallel.hpp"

namespace brae {

inline void steps_at_once(std::initializer_list<std::function<void()>> steps) {
  const std::vector<std::function<void()>> listed(steps);
  std::vector<std::exception_ptr> failures(listed.size());
  detail::parallel_tasks_up_to(listed.size(), listed.size(), [&](std::size_t step) {
    try {
      listed[step]();
    } catch (...) {
      failures[step] = std::current_exception();
    }
  });
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace brae
