// The console of one module run: everything written goes on to the program's
// console as it comes, and the lines are kept, in order, for the run's report.
#pragma once

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace brae::shell {

class ConsoleTee : public std::ostream {
 public:
  //! A run prints a line per sheet and per warning; far more than that is no
  //! run's output, and is kept only up to these bounds (the console has it all).
  static constexpr std::size_t kMaxKeptLines = 20000;
  static constexpr std::size_t kMaxLineBytes = 16384;

  explicit ConsoleTee(std::ostream& console);
  ConsoleTee(const ConsoleTee&) = delete;
  ConsoleTee& operator=(const ConsoleTee&) = delete;

  //! The lines written so far, an unfinished last one included, each without
  //! its line end; a last line says how many were not kept.
  std::vector<std::string> take_lines();

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(std::ostream& console) : console_(console) {}
    std::vector<std::string> take_lines();

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

   private:
    void keep(const char* s, std::size_t n);
    void end_line();

    std::ostream& console_;
    std::vector<std::string> lines_;
    std::string line_;
    std::size_t dropped_ = 0;
  };
  Buffer buffer_;
};

}  // namespace brae::shell
