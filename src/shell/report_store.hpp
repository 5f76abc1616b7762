// The last run's report of each browser session, for GET /informe and the
// page. A browser is known by the anti-forgery secret of its signed cookie;
// the store keeps one report for each of the most recent sessions, so its
// memory is bounded however many browsers come and go.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "shell/run_report.hpp"
#include "shell/session.hpp"

namespace brae::shell {

class ReportStore {
 public:
  static constexpr std::size_t kMaxSessions = 16;

  //! The session's report becomes `report`; the session least recently given
  //! one is forgotten beyond kMaxSessions. A session without a secret keeps none.
  void keep(const Session& session, RunReport report);
  //! The session's last report, or none.
  std::shared_ptr<const RunReport> last(const Session& session) const;

 private:
  static std::string key_of(const Session& session);

  mutable std::mutex mutex_;
  //! Most recent first.
  std::list<std::pair<std::string, std::shared_ptr<const RunReport>>> reports_;
};

}  // namespace brae::shell
