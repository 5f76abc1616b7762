// Signing and reading the session cookie, issuing and checking anti-forgery
// tokens. The cookie payload is "v1|<secret>|<category>:<message>|..." with each
// message in base64url, so no message can break the payload's separators.
#include "shell/session.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <charconv>

#include "table/error.hpp"

namespace brae::shell {
namespace {

// Turns a Session into a signed cookie value and back, and ties form tokens to that session's
// secret. A request's Cookie header goes through read_session, which checks the signature before
// it parses the payload. The caller then has ensure_secret fill in a missing secret, may queue
// messages, and writes the result with session_set_cookie. issue_token and check_token recompute
// the same HMAC from the secret and the issue time, so no token is stored. Both sides must use the
// same SessionKeys.
constexpr std::string_view kPayloadVersion = "v1";
// Changing a label changes the key derived from it, so cookies or tokens already handed out stop
// verifying.
constexpr std::string_view kCookieKeyLabel = "valorador/cookie-signing/v1";
constexpr std::string_view kTokenKeyLabel = "valorador/anti-forgery-token/v1";
constexpr std::size_t kSecretBytes = 32;
constexpr std::string_view kEllipsis = "…";

constexpr std::string_view kBase64UrlAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string hex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // Unsigned, so a byte above 0x7F cannot become a negative index into digits; 0xAF gives "af".
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 0xF];
  }
  return out;
}

// One to 16 letters a-z, which rules out the payload's separators. Both the writer and the reader
// of the cookie apply it.
bool is_category(std::string_view text) {
  if (text.empty() || text.size() > 16) return false;
  for (char c : text) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

bool is_hex(std::string_view text) {
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  // An empty secret is refused too, so a payload "v1|" reads back as an empty session.
  return !text.empty();
}

//! Cuts a UTF-8 text to at most `limit` bytes without splitting a character.
std::string shorten_utf8(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // The limit must be at least the ellipsis's 3 bytes, or this subtraction wraps round. With 1200
  // the cut starts at 1197 and moves back while it stands on a continuation byte (10xxxxxx), so a
  // whole character is dropped rather than halved.
  std::size_t cut = limit - kEllipsis.size();
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
    --cut;
  text.resize(cut);
  text += kEllipsis;
  return text;
}

bool equal_in_constant_time(std::string_view a, std::string_view b) {
  // CRYPTO_memcmp reads the same number of bytes from both sides, so the lengths must match first.
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Empty parts are kept: "a||b" gives three, and an empty text gives one. The parts are views, so
// the text must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::string token_signature(std::string_view secret, std::int64_t issued, const SessionKeys& keys) {
  return hmac_sha256(keys.token_key, std::string(secret) + "|" + std::to_string(issued));
}

std::string_view cookie_value(std::string_view header) {
  for (std::string_view pair : split(header, ';')) {
    while (!pair.empty() && pair.front() == ' ')
      pair.remove_prefix(1);
    const std::string_view prefix = kSessionCookieName;
    // The name must be followed directly by "=", so a cookie whose longer name merely begins with
    // ours is passed over. The first match wins.
    if (pair.size() > prefix.size() && pair.substr(0, prefix.size()) == prefix &&
        pair[prefix.size()] == '=') {
      return pair.substr(prefix.size() + 1);
    }
  }
  return {};
}

}  // namespace

std::string hmac_sha256(std::string_view key, std::string_view message) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest.data(),
            &length)) {
    throw Error("No se pudo calcular la firma HMAC-SHA256 (OpenSSL).");
  }
  // Raw bytes, 32 of them, not text: they need base64url before they go into a header.
  return std::string(reinterpret_cast<const char*>(digest.data()), length);
}

std::string base64url_encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kBase64UrlAlphabet[(v >> 18) & 63];
    out += kBase64UrlAlphabet[(v >> 12) & 63];
    out += kBase64UrlAlphabet[(v >> 6) & 63];
    out += kBase64UrlAlphabet[v & 63];
  }
  const std::size_t rest = bytes.size() - i;
  // One byte left over gives two characters and two bytes give three, with no "=" padding: "M"
  // (77) becomes "TQ".
  if (rest > 0) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kBase64UrlAlphabet[(v >> 18) & 63];
    out += kBase64UrlAlphabet[(v >> 12) & 63];
    if (rest == 2) out += kBase64UrlAlphabet[(v >> 6) & 63];
  }
  return out;
}

std::optional<std::string> base64url_decode(std::string_view text) {
  // A single character left over carries 6 bits, too few for a byte.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() * 3 / 4);
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    const std::size_t value = kBase64UrlAlphabet.find(c);
    if (value == std::string_view::npos) return std::nullopt;
    buffer = (buffer << 6) | static_cast<unsigned>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // Bits above the current byte may overflow out of buffer harmlessly, as only the low ones
      // are still needed. For "TQ", 1232 >> 4 gives 77, "M", and the last 4 bits are dropped.
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  return out;
}

SessionKeys SessionKeys::derive(std::string_view secret_key) {
  return {hmac_sha256(secret_key, kCookieKeyLabel), hmac_sha256(secret_key, kTokenKeyLabel)};
}

void Session::flash(std::string category, std::string message, std::string source) {
  flashes.push_back({std::move(category), shorten_utf8(std::move(message), kMaxFlashBytes),
                     shorten_utf8(std::move(source), kMaxFlashSourceBytes)});
  if (flashes.size() > kMaxPendingFlashes) flashes.erase(flashes.begin());
}

void Session::ensure_secret() {
  // An existing secret is kept, because tokens in pages already served are signed with it.
  if (!csrf_secret.empty()) return;
  std::string bytes(kSecretBytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size())) !=
      1) {
    throw Error("No se pudo generar el secreto antifalsificación (OpenSSL RAND_bytes).");
  }
  csrf_secret = hex(bytes);
}

Session read_session(std::string_view cookie_header, const SessionKeys& keys) {
  const std::string_view cookie = cookie_value(cookie_header);
  const std::size_t dot = cookie.find('.');
  if (dot == std::string_view::npos) return {};
  const auto payload = base64url_decode(cookie.substr(0, dot));
  const auto signature = base64url_decode(cookie.substr(dot + 1));
  if (!payload || !signature) return {};
  if (!equal_in_constant_time(*signature, hmac_sha256(keys.cookie_key, *payload))) return {};

  const std::vector<std::string_view> parts = split(*payload, '|');
  if (parts.size() < 2 || parts[0] != kPayloadVersion || !is_hex(parts[1])) return {};
  Session session;
  session.csrf_secret = std::string(parts[1]);
  for (std::size_t i = 2; i < parts.size(); ++i) {
    const std::size_t colon = parts[i].find(':');
    if (colon == std::string_view::npos || !is_category(parts[i].substr(0, colon))) continue;
    // "<category>:<message>" or "<category>:<message>:<source>", both base64url.
    const std::string_view rest = parts[i].substr(colon + 1);
    const std::size_t second = rest.find(':');
    const auto message = base64url_decode(rest.substr(0, second));
    const auto source = second == std::string_view::npos
                            ? std::optional<std::string>(std::string())
                            : base64url_decode(rest.substr(second + 1));
    if (message && source) {
      session.flashes.push_back({std::string(parts[i].substr(0, colon)), *message, *source});
    }
  }
  return session;
}

std::string session_set_cookie(const Session& session, const SessionKeys& keys) {
  const std::string head = std::string(kPayloadVersion) + "|" + session.csrf_secret;
  // The newest messages are kept first; older ones go when the cookie is full.
  std::vector<std::string> kept;
  std::size_t size = head.size();
  for (auto flash = session.flashes.rbegin(); flash != session.flashes.rend(); ++flash) {
    if (!is_category(flash->category)) continue;
    std::string entry = "|" + flash->category + ":" + base64url_encode(flash->message);
    if (!flash->source.empty()) entry += ":" + base64url_encode(flash->source);
    if (size + entry.size() > kMaxCookiePayloadBytes) break;
    size += entry.size();
    kept.push_back(std::move(entry));
  }
  std::string payload = head;
  for (auto entry = kept.rbegin(); entry != kept.rend(); ++entry)
    payload += *entry;
  return std::string(kSessionCookieName) + "=" + base64url_encode(payload) + "." +
         base64url_encode(hmac_sha256(keys.cookie_key, payload)) +
         "; HttpOnly; SameSite=Lax; Path=/";
}

std::string issue_token(const Session& session, const SessionKeys& keys, Clock::time_point now) {
  const std::int64_t issued =
      std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  return std::to_string(issued) + "." +
         base64url_encode(token_signature(session.csrf_secret, issued, keys));
}

TokenCheck check_token(std::string_view token, const Session& session, const SessionKeys& keys,
                       Clock::time_point now) {
  if (token.empty()) return TokenCheck::missing;
  if (session.csrf_secret.empty()) return TokenCheck::no_session;
  const std::size_t dot = token.find('.');
  if (dot == std::string_view::npos || dot == 0) return TokenCheck::malformed;
  std::int64_t issued = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + dot, issued);
  // The digits must fill everything before the dot: "12a" stops early, and a number too large for
  // 64 bits sets error.
  if (error != std::errc() || end != token.data() + dot || issued < 0) {
    return TokenCheck::malformed;
  }
  const auto signature = base64url_decode(token.substr(dot + 1));
  if (!signature) return TokenCheck::malformed;
  // Checked before the times, so expired is reported only for a token this session's secret really
  // signed.
  if (!equal_in_constant_time(*signature, token_signature(session.csrf_secret, issued, keys))) {
    return TokenCheck::wrong_signature;
  }
  const std::int64_t seconds_now =
      std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  // At second 1000, an issue time of 1060 passes and 1061 does not.
  if (issued > seconds_now + kTokenClockSkew.count()) return TokenCheck::malformed;
  // An age of exactly 3600 s is still valid; 3601 is expired.
  if (seconds_now - issued > kTokenLifetime.count()) return TokenCheck::expired;
  return TokenCheck::valid;
}

}  // namespace brae::shell
