// The signed session cookie and the anti-forgery tokens.
#include "shell/session.hpp"

#include <gtest/gtest.h>

namespace brae::shell {
namespace {

// Passes sessions through their signed cookie and back, and checks anti-forgery tokens against a
// session, keys and a time. SessionKeys::derive() turns a secret text into the two keys:
// session_set_cookie() and read_session() must be given the same ones, as must issue_token() and
// check_token(). A token also depends on the session's own secret, so ensure_secret() comes before
// issue_token(). This helper cuts a Set-Cookie value down to the name=value pair that a browser
// sends back.
std::string cookie_pair(const std::string& set_cookie) {
  return set_cookie.substr(0, set_cookie.find(';'));
}

TEST(SessionCookie, CarriesTheSecretAndFlashesWhateverTheirText) {
  const SessionKeys keys = SessionKeys::derive("clave");
  Session session;
  session.ensure_secret();
  session.flash("danger", "Error al procesar archivos: hoja \"A|B\": falta; columna\nX");
  session.flash("success", "Insumos cargados correctamente. Ya puede usar los módulos.",
                "Paso 1 · Insumos de referencia · archivos \"a:b|c.xlsx\" y \"L.xlsx\"");
  const std::string set_cookie = session_set_cookie(session, keys);
  EXPECT_NE(set_cookie.find("; HttpOnly; SameSite=Lax; Path=/"), std::string::npos);

  const Session read = read_session("otra=1; " + cookie_pair(set_cookie) + "; mas=2", keys);
  EXPECT_EQ(read.csrf_secret, session.csrf_secret);
  ASSERT_EQ(read.flashes.size(), 2u);
  EXPECT_EQ(read.flashes[0].category, "danger");
  EXPECT_EQ(read.flashes[0].message, session.flashes[0].message);
  EXPECT_EQ(read.flashes[1].message, session.flashes[1].message);
  // The form and files a message is about travel with it; a message about none has none.
  EXPECT_EQ(read.flashes[0].source, "");
  EXPECT_EQ(read.flashes[1].source, session.flashes[1].source);
}

TEST(SessionCookie, TamperedOrForeignCookiesReadAsNoSession) {
  const SessionKeys keys = SessionKeys::derive("clave");
  Session session;
  session.ensure_secret();
  const std::string cookie = cookie_pair(session_set_cookie(session, keys));
  std::string tampered = cookie;
  // Flips the lowest bit of the third character of the value, for example 'B' into 'C'; the
  // signature must no longer match.
  tampered[tampered.find('=') + 3] ^= 1;
  const std::string foreign = cookie_pair(session_set_cookie(session, SessionKeys::derive("otra")));
  for (const std::string& header : {tampered, foreign, std::string("valorador_sesion=abc"),
                                    std::string("valorador_sesion=."), std::string()}) {
    SCOPED_TRACE(header);
    const Session read = read_session(header, keys);
    EXPECT_TRUE(read.csrf_secret.empty());
    EXPECT_TRUE(read.flashes.empty());
  }
}

TEST(SessionCookie, LongMessagesAreShortenedOnACharacterBoundaryAndOldOnesDropped) {
  Session session;
  session.flash("danger", std::string(kMaxFlashBytes, 'a') + "ñandú");
  const std::string& shortened = session.flashes[0].message;
  EXPECT_LE(shortened.size(), kMaxFlashBytes);
  // The ellipsis takes 3 bytes in UTF-8, and they count towards kMaxFlashBytes.
  EXPECT_EQ(shortened.substr(shortened.size() - 3), "…");
  // The two bytes of "ñ" fall at offsets kMaxFlashBytes - 4 and - 3. A plain cut that leaves 3
  // bytes for the ellipsis would keep the first, 0xC3, directly before the ellipsis's 0xE2, the
  // pair searched for below.
  session.flash("danger", std::string(kMaxFlashBytes - 4, 'b') + "ñ" + std::string(10, 'c'));
  const std::string& cut_in_character = session.flashes[1].message;
  EXPECT_EQ(cut_in_character.find("\xc3\xe2"), std::string::npos) << "no half character";
  for (int i = 0; i < 10; ++i)
    session.flash("warning", "mensaje " + std::to_string(i));
  ASSERT_EQ(session.flashes.size(), kMaxPendingFlashes);
  EXPECT_EQ(session.flashes.back().message, "mensaje 9");

  // Even full, the cookie stays under the 4096 bytes that browsers keep, with
  // the newest message in it.
  const SessionKeys keys = SessionKeys::derive("k");
  Session full;
  full.ensure_secret();
  for (std::size_t i = 0; i < kMaxPendingFlashes; ++i) {
    // The leading number makes the messages differ, so comparing the last one read shows that the
    // newest was kept. Older ones may be missing from the cookie.
    full.flash("danger", std::to_string(i) + std::string(5000, 'x'));
  }
  const std::string cookie = session_set_cookie(full, keys);
  EXPECT_LT(cookie.size(), 4096u);
  const Session read = read_session(cookie.substr(0, cookie.find(';')), keys);
  EXPECT_EQ(read.csrf_secret, full.csrf_secret);
  ASSERT_FALSE(read.flashes.empty());
  EXPECT_EQ(read.flashes.back().message, full.flashes.back().message);
}

TEST(AntiForgeryToken, IsGoodForAnHourUnderItsOwnSecretAndKey) {
  const SessionKeys keys = SessionKeys::derive("clave");
  Session session;
  session.ensure_secret();
  Session other_browser;
  other_browser.ensure_secret();
  // The time is passed in, so the limits are tested to the second without waiting: 3600 seconds
  // later is still valid, 3601 is not.
  const auto issued = Clock::now();
  const std::string token = issue_token(session, keys, issued);
  using std::chrono::seconds;

  static const struct {
    const char* name;
    int seconds_later;
    TokenCheck expected;
  } timing[] = {{"at once", 0, TokenCheck::valid},
                {"at the hour", 3600, TokenCheck::valid},
                {"after the hour", 3601, TokenCheck::expired},
                {"from the future", -3600, TokenCheck::malformed}};
  for (const auto& c : timing) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(check_token(token, session, keys, issued + seconds(c.seconds_later)), c.expected);
  }
  EXPECT_EQ(check_token(token, other_browser, keys, issued), TokenCheck::wrong_signature);
  EXPECT_EQ(check_token(token, session, SessionKeys::derive("otra"), issued),
            TokenCheck::wrong_signature);
  // A default Session has no secret, which is reported apart from a signature that does not match.
  EXPECT_EQ(check_token(token, Session{}, keys, issued), TokenCheck::no_session);
  EXPECT_EQ(check_token("", session, keys, issued), TokenCheck::missing);
  // No dot, an empty time, an empty signature, a negative time, a time beyond 64 bits and
  // characters outside the alphabet. Which refusal each gets is left open.
  for (const char* bad : {"abc", ".xyz", "12.", "-5.AAAA", "99999999999999999999.AAAA", "12.@@"}) {
    SCOPED_TRACE(bad);
    EXPECT_NE(check_token(bad, session, keys, issued), TokenCheck::valid);
  }
}

TEST(SessionKeys, CookieAndTokenKeysDifferAndFollowTheSecret) {
  const SessionKeys a = SessionKeys::derive("clave");
  EXPECT_NE(a.cookie_key, a.token_key);
  // The same secret must give the same keys, or a restart with a fixed secret would lose the
  // sessions of open pages.
  EXPECT_EQ(a.cookie_key, SessionKeys::derive("clave").cookie_key);
  EXPECT_NE(a.cookie_key, SessionKeys::derive("clave2").cookie_key);
}

TEST(Base64Url, RoundTripsEveryLength) {
  std::string bytes;
  // At step n the string holds n bytes, so all three remainders of a division by 3 occur. The cast
  // wraps: 7 * 37 = 259 gives byte 3.
  for (int n = 0; n < 40; ++n) {
    SCOPED_TRACE(n);
    const std::string encoded = base64url_encode(bytes);
    EXPECT_EQ(encoded.find_first_of("+/="), std::string::npos);
    EXPECT_EQ(base64url_decode(encoded), bytes);
    bytes += static_cast<char>(n * 37);
  }
  // One character carries 6 bits, too few for a byte.
  EXPECT_FALSE(base64url_decode("a"));
  EXPECT_FALSE(base64url_decode("ab$d"));
}

}  // namespace
}  // namespace brae::shell
