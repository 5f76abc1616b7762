// The last report of each recent browser session, under one lock.
#include "shell/report_store.hpp"

namespace brae::shell {

std::string ReportStore::key_of(const Session& session) {
  // The secret itself stays in the cookie; the store holds a digest of it.
  return hmac_sha256("informe", session.csrf_secret);
}

void ReportStore::keep(const Session& session, RunReport report) {
  if (session.csrf_secret.empty()) return;
  const std::string key = key_of(session);
  auto kept = std::make_shared<const RunReport>(std::move(report));
  std::lock_guard lock(mutex_);
  reports_.remove_if([&](const auto& entry) { return entry.first == key; });
  reports_.emplace_front(key, std::move(kept));
  while (reports_.size() > kMaxSessions)
    reports_.pop_back();
}

std::shared_ptr<const RunReport> ReportStore::last(const Session& session) const {
  if (session.csrf_secret.empty()) return nullptr;
  const std::string key = key_of(session);
  std::lock_guard lock(mutex_);
  for (const auto& [entry_key, report] : reports_) {
    if (entry_key == key) return report;
  }
  return nullptr;
}

}  // namespace brae::shell
