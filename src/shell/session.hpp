// The user's session, kept by the browser in one signed cookie: the anti-forgery
// secret of the browser and the flashed messages waiting for the next page.
//
// The cookie is "<payload>.<signature>", both base64url; the signature is
// HMAC-SHA256 of the payload under the cookie key. A cookie whose signature does
// not verify (tampered, or signed under another key, as after a restart without
// SECRET_KEY) is treated as absent: the browser gets a new secret, and the forms
// of its old page no longer post.
//
// An anti-forgery token is "<issue time>.<HMAC-SHA256(token key, secret, time)>";
// it is good for 3600 s after the page that carries it was served. Tokens are
// compared in constant time. The cookie and token keys are derived from
// SECRET_KEY with distinct labels, so neither signature can stand for the other.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brae::shell {

inline constexpr const char* kSessionCookieName = "valorador_sesion";
inline constexpr std::chrono::seconds kTokenLifetime{3600};
//! A token issued this far in the future still passes (clock adjustments).
inline constexpr std::chrono::seconds kTokenClockSkew{60};
//! Browsers drop a cookie above 4096 bytes, and with it the anti-forgery
//! secret: flashed texts are shortened, and the oldest pending ones dropped,
//! so that the signed cookie always fits.
inline constexpr std::size_t kMaxFlashBytes = 1200;
inline constexpr std::size_t kMaxFlashSourceBytes = 200;
inline constexpr std::size_t kMaxPendingFlashes = 4;
inline constexpr std::size_t kMaxCookiePayloadBytes = 2600;

struct SessionKeys {
  std::string cookie_key;
  std::string token_key;
  static SessionKeys derive(std::string_view secret_key);
};

struct Flash {
  std::string category;  //!< "danger", "warning" or "success"
  std::string message;
  //! The form and files the message is about ("Paso 2 · Módulo 1 · archivo
  //! "OR_x.xlsx""), shown with it; empty when it is about none.
  std::string source{};
};

struct Session {
  std::string csrf_secret;  //!< random bytes, hex; empty when not yet made
  std::vector<Flash> flashes;

  //! Queues a message for the next page (shortened to fit the cookie).
  void flash(std::string category, std::string message, std::string source = {});
  //! Makes the anti-forgery secret when the session has none.
  void ensure_secret();
};

//! The session carried by a Cookie header value, or an empty session when the
//! header holds no cookie of ours that verifies.
Session read_session(std::string_view cookie_header, const SessionKeys& keys);
//! The Set-Cookie header value for the session (HttpOnly, SameSite=Lax, Path=/).
std::string session_set_cookie(const Session& session, const SessionKeys& keys);

using Clock = std::chrono::system_clock;

//! A token bound to the session's secret, issued at `now`.
std::string issue_token(const Session& session, const SessionKeys& keys,
                        Clock::time_point now = Clock::now());

enum class TokenCheck { valid, missing, no_session, malformed, expired, wrong_signature };
TokenCheck check_token(std::string_view token, const Session& session, const SessionKeys& keys,
                       Clock::time_point now = Clock::now());

//! Helpers shared with the tests.
std::string hmac_sha256(std::string_view key, std::string_view message);
std::string base64url_encode(std::string_view bytes);
std::optional<std::string> base64url_decode(std::string_view text);

}  // namespace brae::shell
