// The session cookie and the anti-forgery token under fuzzing. The first byte
// chooses what the rest is: a Cookie header as a browser (or an attacker)
// sends it, or a cookie payload signed under the right key, so that the
// reading of a payload that passed its signature is reached too; after a
// newline comes a token to check. Whatever the bytes:
// - a session read back from the cookie we set for it keeps its secret and
//   its newest messages;
// - a token issued for a session with a secret passes its check at once and
//   has expired an hour and a second later;
// - a token checked against a session without a secret never passes.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.hpp"
#include "shell/session.hpp"

namespace brae::fuzz {

inline const shell::SessionKeys& fuzz_keys() {
  static const shell::SessionKeys keys = shell::SessionKeys::derive("clave de pruebas");
  return keys;
}

inline bool newest_kept(const std::vector<shell::Flash>& sent,
                        const std::vector<shell::Flash>& read) {
  if (read.size() > sent.size()) return false;
  const std::size_t skip = sent.size() - read.size();
  for (std::size_t i = 0; i < read.size(); ++i) {
    if (read[i].category != sent[skip + i].category || read[i].message != sent[skip + i].message) {
      return false;
    }
  }
  return true;
}

inline void check_session_input(std::string_view input) {
  if (input.empty()) return;
  const bool signed_payload = (input.front() & 1) != 0;
  input.remove_prefix(1);
  const std::size_t newline = input.find('\n');
  const std::string_view cookie_part = input.substr(0, newline);
  const std::string_view token =
      newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
  const shell::SessionKeys& keys = fuzz_keys();

  std::string header(cookie_part);
  if (signed_payload) {
    header = std::string(shell::kSessionCookieName) + "=" + shell::base64url_encode(cookie_part) +
             "." + shell::base64url_encode(shell::hmac_sha256(keys.cookie_key, cookie_part));
  }
  shell::Session session = shell::read_session(header, keys);

  const shell::Clock::time_point now{std::chrono::seconds(1'800'000'000)};
  const auto checked = shell::check_token(token, session, keys, now);
  if (session.csrf_secret.empty() && checked == shell::TokenCheck::valid) {
    fault("un token pasa sin secreto de sesión", token);
  }

  // What we set, we read back.
  const std::string set_cookie = shell::session_set_cookie(session, keys);
  const std::string sent_cookie = set_cookie.substr(0, set_cookie.find(';'));
  const shell::Session back = shell::read_session(sent_cookie, keys);
  if (back.csrf_secret != session.csrf_secret) {
    fault("el secreto de la sesión no sobrevive a su propia cookie", sent_cookie);
  }
  if (!newest_kept(session.flashes, back.flashes)) {
    fault("los mensajes de la sesión no sobreviven a su propia cookie", sent_cookie);
  }

  if (!session.csrf_secret.empty()) {
    const std::string issued = shell::issue_token(session, keys, now);
    if (shell::check_token(issued, session, keys, now) != shell::TokenCheck::valid) {
      fault("un token recién emitido no pasa", issued);
    }
    if (shell::check_token(issued, session, keys,
                           now + shell::kTokenLifetime + std::chrono::seconds(1)) !=
        shell::TokenCheck::expired) {
      fault("un token pasa después de caducar", issued);
    }
  }
}

}  // namespace brae::fuzz
