// A pull scanner for worksheet XML, fed from the zip as it inflates. Worksheets
// are the bulk of a workbook, so they are not parsed by a general XML library:
// the scanner walks the bytes once, hands start and end tags (names without
// their namespace prefix) to a handler, takes the common "<v>value</v></c>" of
// a cell in one step, and decodes text only where the handler collects it. It accepts the XML that
// spreadsheet programs write and refuses the rest: a document type or entity declaration, an entity
// other than the five predefined ones and character references, mismatched or unclosed tags, text
// outside the root element, a UTF-16 encoding, or a single tag or text longer than
// kMaxXmlTokenBytes.
//
// Handler: start(local_name, attributes, self_closing), end(local_name),
// collecting() (true while text is wanted) and text() (the string it goes to).
//
// A scan can pause: when its input has nothing more for now but is not at the
// end of the part, run() returns false, and a later run() goes on where it
// stopped, as if the bytes had come in one piece. A scanner can also start in
// the middle of a part, between two rows, from the open elements of a scan
// paused there (the rows of one sheet scanned on several threads).
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "xlsx/cell_text.hpp"
#include "xlsx/limits.hpp"
#include "xlsx/read_ahead.hpp"
#include "xlsx/zip_package.hpp"

namespace brae::xlsx {

using ScanFailure = std::function<void(const std::string& problem)>;

//! Appends text with its entity and character references decoded; false for an
//! undefined entity or a bad reference.
bool append_decoded(std::string_view raw, std::string& out);

//! Calls f(local_name, raw_value) for each attribute of a start tag's
//! attribute text; false when the text is malformed.
template <typename F>
bool for_each_attribute(std::string_view text, F&& f) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  for (;;) {
    while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
      ++i;
    if (i >= n || text[i] == '/') return true;
    const std::size_t name_start = i;
    while (i < n && text[i] != '=' && text[i] != ' ' && text[i] != '\t' && text[i] != '\n' &&
           text[i] != '\r') {
      ++i;
    }
    std::string_view name = text.substr(name_start, i - name_start);
    while (i < n && text[i] != '=')
      ++i;
    ++i;
    while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
      ++i;
    if (i >= n || (text[i] != '"' && text[i] != '\'')) return false;
    const char quote = text[i++];
    const std::size_t value_start = i;
    std::size_t close = i;
    while (close < n && text[close] != quote)
      ++close;
    if (close >= n) return false;
    const auto colon = name.rfind(':');
    if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
    f(name, text.substr(value_start, close - value_start));
    i = close + 1;
  }
}

//! Where a scanner takes its bytes from.
class ScanInput {
 public:
  virtual ~ScanInput() = default;
  //! Fills up to `capacity` bytes; 0 when there is nothing more (for now, when
  //! paused() then says true).
  virtual std::size_t read(char* out, std::size_t capacity) = 0;
  //! After read() gave 0: true when more of the part may come later.
  virtual bool paused() const { return false; }
  //! The bytes this input is expected to give, to size the scanner's window.
  virtual std::uint64_t size_hint() const = 0;
};

//! A ScanInput reading a part as its ReadAhead inflates it.
class InflatedInput final : public ScanInput {
 public:
  explicit InflatedInput(ReadAhead& inflated) : inflated_(inflated) {}
  std::size_t read(char* out, std::size_t capacity) override {
    return inflated_.read(out, capacity);
  }
  std::uint64_t size_hint() const override { return inflated_.size_hint(); }

 private:
  ReadAhead& inflated_;
};

class SheetScanner {
 public:
  //! "input" must remain live while this scanner is in use. The scanner owns
  //! its buffer and its copy of `fail`, which reports a fault by throwing.
  SheetScanner(ScanInput& input, ScanFailure fail);
  //! A scan starting in the middle of a part, with `open_tags` open (those of
  //! another scan paused there).
  SheetScanner(ScanInput& input, ScanFailure fail, std::vector<std::uint64_t> open_tags);

  //! Scans the part, calling `handler` as it goes; `handler` is used only
  //! during the call. True at the end of the part, false when the input
  //! paused (call again to go on).
  template <typename Handler>
  bool run(Handler& handler);

  //! After a pause: true when every byte given was taken (no tag or text
  //! left unfinished).
  bool paused_between_tokens() const noexcept { return pos_ == end_; }
  //! The elements open where the scan is.
  const std::vector<std::uint64_t>& open_tags() const noexcept { return open_tags_; }

 private:
  template <typename Handler>
  void take_plain_value(Handler& handler);

 private:
  bool refill();  // keeps [pos_, end_); false at the end of the part
  [[noreturn]] void fail(const std::string& problem) const;
  void check_encoding();
  void outside_text(const char* text, std::size_t size);
  static std::uint64_t name_hash(std::string_view name) noexcept {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : name)
      h = (h ^ c) * 1099511628211ull;
    return h;
  }

  ScanInput& input_;
  ScanFailure fail_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool started_ = false;
  bool exhausted_ = false;  // the input has nothing more for now
  bool at_end_ = false;     // nor ever: the end of the part
  std::vector<std::uint64_t> open_tags_;
  bool root_seen_ = false;
};

template <typename Handler>
bool SheetScanner::run(Handler& handler) {
  if (!started_) {
    started_ = true;
    refill();
    check_encoding();
  } else if (!at_end_) {
    exhausted_ = false;
  }
  for (;;) {
    const char* data = buffer_.data();
    // The text up to the next tag. Collected texts are short values: a plain
    // loop beats a library search there, and notes whether to decode.
    const bool collecting = handler.collecting();
    std::size_t next = pos_;
    bool has_reference = false;
    if (collecting) {
      while (next < end_ && data[next] != '<') {
        has_reference |= data[next] == '&';
        ++next;
      }
    } else if (next < end_ && data[next] != '<') {  // most tags follow one another directly
      const void* lt = std::memchr(data + next, '<', end_ - next);
      next = lt == nullptr ? end_ : static_cast<std::size_t>(static_cast<const char*>(lt) - data);
    }
    if (next == end_) {
      if (collecting || open_tags_.empty()) {
        if (exhausted_) {
          if (!at_end_) return false;
          if (!open_tags_.empty()) fail("el XML termina antes de cerrar sus elementos");
          outside_text(data + pos_, end_ - pos_);
          if (!root_seen_) fail("no contiene ningún elemento XML");
          return true;
        }
        refill();
        continue;
      }
      pos_ = end_;  // text nobody collects
      if (exhausted_) {
        if (!at_end_) return false;
        fail("el XML termina antes de cerrar sus elementos");
      }
      refill();
      continue;
    }
    if (next > pos_) {
      const std::string_view text(data + pos_, next - pos_);
      if (collecting) {
        if (!has_reference) {
          handler.text().append(text);
        } else if (!append_decoded(text, handler.text())) {
          fail("contiene una entidad XML no definida o una referencia de carácter no válida");
        }
      } else if (open_tags_.empty()) {
        outside_text(text.data(), text.size());
      }
      pos_ = next;
    }
    if (end_ - pos_ < 12 && !exhausted_) {
      refill();
      continue;
    }
    const char kind = pos_ + 1 < end_ ? data[pos_ + 1] : '\0';
    if (kind == '!' || kind == '?') {
      std::string_view rest(data + pos_, end_ - pos_);
      // Too few bytes, for now, to tell the declaration from its start.
      if (rest.size() < 9 && !at_end_) return false;
      std::string_view close;
      std::size_t body = 0;
      bool cdata = false;
      if (rest.substr(0, 4) == "<!--") {
        close = "-->";
        body = 4;
      } else if (rest.substr(0, 9) == "<![CDATA[") {
        close = "]]>";
        body = 9;
        cdata = true;
      } else if (kind == '?') {
        close = "?>";
        body = 2;
      } else if (rest.substr(0, 9) == "<!DOCTYPE" || rest.substr(0, 8) == "<!ENTITY") {
        fail("contiene una declaración DTD o de entidades XML, que no se admite por seguridad");
      } else {
        fail("no es XML válido (declaración \"<!\" desconocida)");
      }
      const auto found = rest.find(close, body);
      if (found == std::string_view::npos) {
        if (exhausted_) {
          if (!at_end_) return false;
          fail("el XML termina dentro de un comentario o sección");
        }
        refill();
        continue;
      }
      if (cdata) {
        if (handler.collecting())
          handler.text().append(rest.substr(body, found - body));
        else if (open_tags_.empty())
          fail("contiene texto fuera del elemento raíz del XML");
      }
      pos_ += found + close.size();
      continue;
    }
    // Find the '>' that closes the tag, skipping quoted attribute values.
    std::size_t gt = pos_ + 1;
    char quote = 0;
    for (; gt < end_; ++gt) {
      const char c = data[gt];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '>') {
        break;
      } else if (c == '"' || c == '\'') {
        quote = c;
      }
    }
    if (gt == end_) {
      if (exhausted_) {
        if (!at_end_) return false;
        fail("el XML termina dentro de una etiqueta");
      }
      refill();
      continue;
    }
    std::string_view inner(data + pos_ + 1, gt - pos_ - 1);
    pos_ = gt + 1;
    if (!inner.empty() && inner.front() == '/') {
      inner.remove_prefix(1);
      while (!inner.empty() && (inner.back() == ' ' || inner.back() == '\n' ||
                                inner.back() == '\r' || inner.back() == '\t')) {
        inner.remove_suffix(1);
      }
      if (open_tags_.empty() || open_tags_.back() != name_hash(inner)) {
        fail("no es XML válido: la etiqueta de cierre </" + std::string(inner.substr(0, 40)) +
             "> no corresponde a ninguna abierta");
      }
      open_tags_.pop_back();
      const auto colon = inner.rfind(':');
      handler.end(colon == std::string_view::npos ? inner : inner.substr(colon + 1));
      continue;
    }
    const bool self_closing = !inner.empty() && inner.back() == '/';
    if (self_closing) inner.remove_suffix(1);
    std::size_t name_end = 0;
    while (name_end < inner.size() && inner[name_end] != ' ' && inner[name_end] != '\n' &&
           inner[name_end] != '\r' && inner[name_end] != '\t') {
      ++name_end;
    }
    const std::string_view name = inner.substr(0, name_end);
    if (name.empty()) fail("no es XML válido: hay una etiqueta sin nombre");
    if (open_tags_.empty()) {
      if (root_seen_) fail("no es XML válido: tiene más de un elemento raíz");
      root_seen_ = true;
    }
    if (!self_closing) {
      if (open_tags_.size() >= kMaxXmlDepth) {
        fail("anida elementos XML a más de " + std::to_string(kMaxXmlDepth) + " niveles");
      }
      open_tags_.push_back(name_hash(name));
    }
    const auto colon = name.rfind(':');
    handler.start(colon == std::string_view::npos ? name : name.substr(colon + 1),
                  inner.substr(name_end), self_closing);
    if (!self_closing && name.size() == 1 && name[0] == 'c') take_plain_value(handler);
  }
}

template <typename Handler>
void SheetScanner::take_plain_value(Handler& handler) {
  // Nearly every cell is "<c ...><v>value</v></c>": taken here in one step,
  // anything else by the general loop.
  const char* data = buffer_.data();
  if (end_ - pos_ < 3 || std::memcmp(data + pos_, "<v>", 3) != 0) return;
  std::size_t close = pos_ + 3;
  bool has_reference = false;
  while (close < end_ && data[close] != '<') {
    has_reference |= data[close] == '&';
    ++close;
  }
  if (end_ - close < 8 || std::memcmp(data + close, "</v></c>", 8) != 0) return;
  handler.start("v", {}, false);
  if (handler.collecting()) {
    const std::string_view text(data + pos_ + 3, close - pos_ - 3);
    if (!has_reference) {
      handler.text().append(text);
    } else if (!append_decoded(text, handler.text())) {
      fail("contiene una entidad XML no definida o una referencia de carácter no válida");
    }
  }
  handler.end("v");
  handler.end("c");
  open_tags_.pop_back();
  pos_ = close + 8;
}

}  // namespace brae::xlsx
