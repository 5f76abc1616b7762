// The zip container of a workbook, opened through libzip, with every part read
// under the caps of limits.hpp: entry count, duplicate names, declared and
// actual inflated size per part and in total, and the inflate ratio.
//
// Part names are matched after turning backslashes into slashes (some zip
// programs on Windows write them), first exactly, then ignoring ASCII case (a
// relationship may name "sharedStrings.xml" for an entry "SharedStrings.xml").
// A ZipPackage opened on bytes refers to them: they must outlive it.
//
// Parts may be read on several threads at once: the zip itself is touched
// under a lock, only to take a part's bytes as stored (all of a deflated part
// inflated whole, a piece at a time of one inflated as it is read) or for each
// read of a part in another compression, and the count of inflated bytes is
// atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "xlsx/part_inflater.hpp"

struct zip;
struct zip_file;

namespace brae::xlsx {

class ZipPackage;

//! The inflated bytes of one part, pulled chunk by chunk under the caps.
class PartReader {
 public:
  PartReader(PartReader&&) noexcept;
  ~PartReader();
  //! Fills up to `capacity` bytes; 0 at the end of the part.
  std::size_t read(char* out, std::size_t capacity);
  const std::string& part() const noexcept { return part_; }
  //! The inflated size the zip declares for the part (within the caps).
  std::uint64_t declared() const noexcept { return declared_; }
  //! True when the part is inflated in one call on its first read, not as it is read.
  bool whole() const noexcept { return inflater_ && inflater_->whole(); }

 private:
  friend class ZipPackage;
  PartReader(ZipPackage& package, zip_file* file, std::unique_ptr<PartInflater> inflater,
             std::string part, std::uint64_t declared, std::uint64_t compressed);
  std::size_t pull(char* out, std::size_t capacity);
  ZipPackage* package_;
  // The part open in the zip: read through libzip when it is in a compression
  // other than deflate, else the source of the stored bytes of a streamed part.
  zip_file* file_;
  std::unique_ptr<PartInflater> inflater_;
  std::string part_;
  std::uint64_t declared_;
  std::uint64_t ratio_cap_;
  std::uint64_t done_ = 0;
};

class ZipPackage {
 public:
  //! Opens a workbook held in memory; `display_name` names it in errors.
  static ZipPackage open_bytes(std::string_view bytes, std::string display_name);
  //! Opens a workbook file.
  static ZipPackage open_file(const std::filesystem::path& path, std::string display_name);

  ZipPackage(ZipPackage&&) noexcept;
  ZipPackage& operator=(ZipPackage&&) noexcept;
  ~ZipPackage();

  const std::string& display_name() const noexcept { return display_name_; }

  //! The name under which the zip holds a part, or nothing.
  std::optional<std::string> find(std::string_view part) const;
  bool has(std::string_view part) const { return find(part).has_value(); }

  //! The inflated size the zip declares for a part (0 when it has no such part).
  std::uint64_t declared_size(std::string_view part) const;
  //! Inflated bytes read from all parts so far, and whether they went beyond
  //! the workbook's cap (the read then failed).
  std::uint64_t inflated_bytes() const noexcept { return total_read_->load(); }
  bool total_refused() const noexcept { return total_refused_->load(); }
  //! Back to `bytes` read and no refusal, to read again what was read since.
  void rewind_inflated_bytes(std::uint64_t bytes) noexcept {
    total_read_->store(bytes);
    total_refused_->store(false);
  }

  //! Opens a part for reading; a missing, encrypted or oversized part is an Error.
  PartReader open_part(std::string_view part);
  //! Passes the inflated bytes of a part to `sink`, chunk by chunk. An Error
  //! names the file and the part when it is missing, damaged, encrypted or
  //! larger than the caps allow.
  void read(std::string_view part, const std::function<void(std::string_view)>& sink);

  //! Fails with an Error naming the file: "<file>: <problem>".
  [[noreturn]] void fail(const std::string& problem) const;

 private:
  friend class PartReader;
  ZipPackage(zip* archive, std::string display_name);
  void index_entries();

  struct Closer {
    void operator()(zip* archive) const noexcept;
  };
  std::unique_ptr<zip, Closer> archive_;
  std::string display_name_;
  std::unordered_map<std::string, std::uint64_t> exact_;
  std::unordered_map<std::string, std::uint64_t> folded_;
  // The zip's state (libzip's archive and the files open in it) is not for
  // several threads at once.
  std::unique_ptr<std::mutex> zip_mutex_ = std::make_unique<std::mutex>();
  std::unique_ptr<std::atomic<std::uint64_t>> total_read_ =
      std::make_unique<std::atomic<std::uint64_t>>(0);
  std::unique_ptr<std::atomic<bool>> total_refused_ = std::make_unique<std::atomic<bool>>(false);
};

//! Refuses, before any zip parsing, what is plainly no xlsx: an .xls or an
//! encrypted workbook (both OLE containers), a text, CSV or XML file. `head` is
//! the start of the file (up to a MiB).
void refuse_non_zip(std::string_view head, const std::string& display_name);

//! The most bytes a part of `compressed` bytes may inflate to.
std::uint64_t ratio_cap(std::uint64_t compressed);

//! The file name as the user sees it in messages: «"name"».
std::string in_quotes(std::string_view text);

}  // namespace brae::xlsx
