// Reading the zip container of a workbook under the caps of limits.hpp.
#include "xlsx/zip_package.hpp"

#include <zip.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <vector>

#include "table/error.hpp"
#include "xlsx/limits.hpp"

namespace brae::xlsx {
namespace {

// Opens a workbook's zip from memory or from a path, indexes its entries by name and hands out
// parts as checked streams. Both open functions look at the first bytes with refuse_non_zip, so
// that common mistakes get a clear message, and only then involve libzip. open_part judges the
// sizes an entry declares, and PartReader::read compares them with what really comes out. Readers
// add to one running total in their package, so the overall cap spans all parts read through it.
constexpr std::size_t kReadChunk = 256 * 1024;
// 1 MiB, far more than a signature needs, because holds_encrypted_package searches this same head
// for a name further inside.
constexpr std::size_t kSniffBytes = 1 << 20;

// Gives one spelling to names that differ in slashes: "\xl\workbook.xml" becomes
// "xl/workbook.xml". Only a single leading slash is dropped.
std::string normal_name(std::string_view name) {
  std::string out(name);
  std::replace(out.begin(), out.end(), '\\', '/');
  if (!out.empty() && out.front() == '/') out.erase(0, 1);
  return out;
}

// Folds only the letters A to Z, whatever the locale: "XL/Workbook.xml" gives "xl/workbook.xml",
// while accented letters must match exactly.
std::string folded_name(std::string_view name) {
  std::string out = normal_name(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// A zip starts with a local entry's signature, or, when it holds none, with
// the end of its central directory.
constexpr std::size_t kZipSignatureBytes = 4;

bool starts_as_zip(std::string_view head) {
  static constexpr std::string_view kZipLocal("PK\x03\x04", kZipSignatureBytes);
  static constexpr std::string_view kZipEmpty("PK\x05\x06", kZipSignatureBytes);
  return starts_with(head, kZipLocal) || starts_with(head, kZipEmpty);
}

// The UTF-16 name of the stream an encrypted workbook keeps in its OLE container.
bool holds_encrypted_package(std::string_view head) {
  // Each letter is followed by a zero byte, 28 bytes in all. It is built by appending because a
  // plain literal with zeros inside would be cut at the first one. The static makes this happen
  // once.
  static const std::string kName = [] {
    std::string s;
    for (char c : std::string_view("EncryptionInfo")) {
      s.push_back(c);
      s.push_back('\0');
    }
    return s;
  }();
  return head.find(kName) != std::string_view::npos;
}

// Returns a fragment without a full stop; the callers put the file's name before it and the stop
// after it.
std::string zip_open_problem(int code) {
  switch (code) {
    case ZIP_ER_NOZIP:
      return "no es un libro xlsx: no es un archivo zip válido (puede estar incompleto o no ser un "
             "archivo de Excel)";
    case ZIP_ER_INCONS:
      return "está dañado: el índice del archivo zip no es coherente con su contenido";
    case ZIP_ER_MEMORY:
      return "no se pudo abrir: memoria insuficiente";
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_EOF:
      return "está incompleto o dañado: no se pudo leer el archivo zip";
    case ZIP_ER_NOENT:
    case ZIP_ER_OPEN:
      return "no se encuentra o no se puede abrir";
    default: {
      zip_error_t error;
      zip_error_init_with_code(&error, code);
      std::string text =
          std::string("no se pudo abrir como zip (") + zip_error_strerror(&error) + ")";
      zip_error_fini(&error);
      return text;
    }
  }
}

// Whether the `size` bytes of an open part can be read to the last, leaving it
// at its start: they may claim more than the zip holds.
bool readable_to_its_end(zip_file_t* file, zip_uint64_t size) {
  if (size == 0) return true;
  char last = 0;
  return zip_fseek(file, static_cast<zip_int64_t>(size - 1), SEEK_SET) == 0 &&
         zip_fread(file, &last, 1) == 1 && zip_fseek(file, 0, SEEK_SET) == 0;
}

}  // namespace

std::uint64_t ratio_cap(std::uint64_t compressed) {
  return kRatioFreeBytes + kMaxInflateRatio * compressed;
}

std::string in_quotes(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

void refuse_non_zip(std::string_view head, const std::string& display_name) {
  static constexpr std::string_view kOle("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  const std::string file = "El archivo " + in_quotes(display_name);
  if (starts_as_zip(head)) return;
  if (starts_with(head, kOle)) {
    if (holds_encrypted_package(head)) {
      throw Error(file +
                  " está protegido con contraseña (cifrado): guárdelo sin contraseña como .xlsx "
                  "e inténtelo de nuevo.");
    }
    throw Error(file +
                " no es un libro xlsx: parece un libro de Excel antiguo (.xls) con otro nombre; "
                "guárdelo como .xlsx e inténtelo de nuevo.");
  }
  if (head.empty()) throw Error(file + " está vacío.");
  std::size_t start = starts_with(head, "\xEF\xBB\xBF") ? 3 : 0;
  while (start < head.size() && (head[start] == ' ' || head[start] == '\n' || head[start] == '\r' ||
                                 head[start] == '\t')) {
    ++start;
  }
  if (start < head.size() && head[start] == '<') {
    throw Error(file + " no es un libro xlsx: es un archivo XML o HTML con otro nombre.");
  }
  throw Error(file +
              " no es un libro xlsx: no es un archivo zip (puede ser un archivo de texto o CSV "
              "con otro nombre).");
}

void ZipPackage::Closer::operator()(zip* archive) const noexcept {
  // Discarding instead of closing never writes anything back to the archive.
  zip_discard(archive);
}

ZipPackage::ZipPackage(zip* archive, std::string display_name)
    : archive_(archive), display_name_(std::move(display_name)) {
  // Runs once archive_ owns the handle, so an Error thrown while indexing still releases the
  // archive.
  index_entries();
}
// A PartReader stores the address of its package, so a package must not be moved while one of its
// readers is in use.
ZipPackage::ZipPackage(ZipPackage&&) noexcept = default;
ZipPackage& ZipPackage::operator=(ZipPackage&&) noexcept = default;
ZipPackage::~ZipPackage() = default;

void ZipPackage::fail(const std::string& problem) const {
  throw Error("El archivo " + in_quotes(display_name_) + " " + problem);
}

ZipPackage ZipPackage::open_bytes(std::string_view bytes, std::string display_name) {
  refuse_non_zip(bytes.substr(0, kSniffBytes), display_name);
  zip_error_t error;
  zip_error_init(&error);
  // The 0 means the bytes are neither copied nor freed, so the caller must keep them alive as long
  // as the package.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) {
    zip_error_fini(&error);
    throw Error("El archivo " + in_quotes(display_name) +
                " no se pudo abrir: memoria insuficiente.");
  }
  zip* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (archive == nullptr) {
    // The code is read before the error object is released. The source is freed here because a
    // failed open leaves it with the caller.
    const int code = zip_error_code_zip(&error);
    zip_source_free(source);
    zip_error_fini(&error);
    throw Error("El archivo " + in_quotes(display_name) + " " + zip_open_problem(code) + ".");
  }
  zip_error_fini(&error);
  return ZipPackage(archive, std::move(display_name));
}

ZipPackage ZipPackage::open_file(const std::filesystem::path& path, std::string display_name) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw Error("El archivo " + in_quotes(display_name) + " no se encuentra o no se puede abrir.");
  // A zip is told by its first bytes; only a file that is none is read further
  // (up to a MiB), to say what it is instead.
  std::string head(kZipSignatureBytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  if (!starts_as_zip(head)) {
    const std::size_t got = head.size();
    head.resize(kSniffBytes);
    in.read(head.data() + got, static_cast<std::streamsize>(kSniffBytes - got));
    head.resize(got + static_cast<std::size_t>(in.gcount()));
    refuse_non_zip(head, display_name);
  }
  int code = 0;
  zip* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) {
    throw Error("El archivo " + in_quotes(display_name) + " " + zip_open_problem(code) + ".");
  }
  return ZipPackage(archive, std::move(display_name));
}

// Fills two maps from name to entry index: exact_ with normalised names and folded_ with their
// lower-case form.
void ZipPackage::index_entries() {
  const zip_int64_t entries = zip_get_num_entries(archive_.get(), 0);
  if (entries < 0 || entries > kMaxZipEntries) {
    fail("tiene demasiadas entradas en su archivo zip (" + std::to_string(entries) +
         "; el máximo es " + std::to_string(kMaxZipEntries) + ").");
  }
  for (zip_int64_t i = 0; i < entries; ++i) {
    const char* raw = zip_get_name(archive_.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (raw == nullptr) fail("está dañado: una entrada del archivo zip no tiene nombre.");
    const std::string name = normal_name(raw);
    // Duplicates are judged after normalising, so "xl\a.xml" and "xl/a.xml" count as the same part
    // and are refused.
    if (!exact_.emplace(name, static_cast<std::uint64_t>(i)).second) {
      fail("está dañado o manipulado: la parte " + in_quotes(name) +
           " aparece más de una vez en el archivo zip.");
    }
    // Names that differ only in case are allowed; emplace keeps the first, so a lookup that
    // ignores case finds the earliest entry.
    folded_.emplace(folded_name(name), static_cast<std::uint64_t>(i));
  }
}

// Returns the name as stored, which open_part then matches exactly: asking for "xl/styles.xml" can
// give "xl/Styles.xml".
std::optional<std::string> ZipPackage::find(std::string_view part) const {
  const std::string name = normal_name(part);
  if (exact_.count(name) != 0) return name;
  const auto folded = folded_.find(folded_name(name));
  if (folded == folded_.end()) return std::nullopt;
  // folded_ holds only an index, so the stored spelling is found by going through exact_.
  for (const auto& [entry, index] : exact_) {
    if (index == folded->second) return entry;
  }
  return std::nullopt;
}

std::uint64_t ZipPackage::declared_size(std::string_view part) const {
  const std::optional<std::string> name = find(part);
  if (!name) return 0;
  std::lock_guard<std::mutex> lock(*zip_mutex_);
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive_.get(), exact_.at(*name), 0, &stat) != 0 ||
      (stat.valid & ZIP_STAT_SIZE) == 0) {
    return 0;
  }
  return stat.size;
}

PartReader ZipPackage::open_part(std::string_view part) {
  const std::string name = normal_name(part);
  auto entry = exact_.find(name);
  if (entry == exact_.end()) {
    const auto folded = folded_.find(folded_name(name));
    if (folded == folded_.end())
      fail("está incompleto: le falta la parte " + in_quotes(name) + ".");
    entry = std::find_if(exact_.begin(), exact_.end(),
                         [&](const auto& e) { return e.second == folded->second; });
  }
  const std::string& where = entry->first;
  std::lock_guard<std::mutex> lock(*zip_mutex_);
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive_.get(), entry->second, 0, &stat) != 0 ||
      (stat.valid & ZIP_STAT_SIZE) == 0 || (stat.valid & ZIP_STAT_COMP_SIZE) == 0) {
    fail("está dañado: no se puede leer el tamaño de la parte " + in_quotes(where) + ".");
  }
  if (stat.size > kMaxPartBytes) {
    fail("es demasiado grande o está manipulado: la parte " + in_quotes(where) + " declara " +
         std::to_string(stat.size) + " bytes descomprimidos (el máximo es " +
         std::to_string(kMaxPartBytes) + ").");
  }
  // A deflated part, not encrypted, is taken as the zip holds it and inflated
  // apart from the zip; any other goes through libzip. A stored part is its own
  // text: copied out whole it would be held twice (150 MiB of an upload), while
  // libzip hands it out as it is read, for no more than a copy.
  const bool known = (stat.valid & ZIP_STAT_COMP_METHOD) != 0 &&
                     (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 &&
                     (stat.valid & ZIP_STAT_CRC) != 0;
  const bool own =
      known && stat.encryption_method == ZIP_EM_NONE && stat.comp_method == ZIP_CM_DEFLATE;
  zip_file_t* file = zip_fopen_index(archive_.get(), entry->second, own ? ZIP_FL_COMPRESSED : 0);
  if (file == nullptr) {
    const int code = zip_error_code_zip(zip_get_error(archive_.get()));
    if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP) {
      fail("está protegido con contraseña: la parte " + in_quotes(where) +
           " está cifrada; guárdelo sin contraseña e inténtelo de nuevo.");
    }
    if (code == ZIP_ER_COMPNOTSUPP) {
      fail("usa una compresión no admitida en la parte " + in_quotes(where) + ".");
    }
    fail("está dañado: no se puede abrir la parte " + in_quotes(where) + " (" +
         zip_strerror(archive_.get()) + ").");
  }
  if (!own) return PartReader(*this, file, nullptr, where, stat.size, stat.comp_size);
  const std::string unreadable =
      "está dañado o incompleto: no se puede leer la parte " + in_quotes(where) + ".";
  if (PartInflater::inflates_whole(stat.size, ratio_cap(stat.comp_size))) {
    // The stored bytes are at most the declared size, within the ratio.
    MappedBytes stored(static_cast<std::size_t>(stat.comp_size));
    const zip_int64_t got = stored.size() == 0 ? 0 : zip_fread(file, stored.data(), stored.size());
    zip_fclose(file);
    if (got < 0 || static_cast<zip_uint64_t>(got) != stat.comp_size) fail(unreadable);
    auto inflater = std::make_unique<PartInflater>(std::move(stored), stat.size, stat.crc);
    return PartReader(*this, nullptr, std::move(inflater), where, stat.size, stat.comp_size);
  }
  // A part inflated as it is read takes its stored bytes from the zip a piece
  // at a time; a stored range cut short is refused here all the same, before
  // any of it is read.
  if (!readable_to_its_end(file, stat.comp_size)) {
    zip_fclose(file);
    fail(unreadable);
  }
  std::mutex* zip_mutex = zip_mutex_.get();
  auto pieces = [this, file, zip_mutex, unreadable, left = stat.comp_size](
                    char* out, std::size_t capacity) mutable -> std::size_t {
    if (left == 0) return 0;
    zip_int64_t got = 0;
    {
      std::lock_guard<std::mutex> lock(*zip_mutex);
      got = zip_fread(file, out, std::min<zip_uint64_t>(capacity, left));
    }
    if (got <= 0) fail(unreadable);
    left -= static_cast<zip_uint64_t>(got);
    return static_cast<std::size_t>(got);
  };
  auto inflater = std::make_unique<PartInflater>(std::move(pieces), stat.size, stat.crc);
  return PartReader(*this, file, std::move(inflater), where, stat.size, stat.comp_size);
}

PartReader::PartReader(ZipPackage& package, zip_file* file, std::unique_ptr<PartInflater> inflater,
                       std::string part, std::uint64_t declared, std::uint64_t compressed)
    : package_(&package),
      file_(file),
      inflater_(std::move(inflater)),
      part_(std::move(part)),
      declared_(declared),
      ratio_cap_(ratio_cap(compressed)) {}

PartReader::PartReader(PartReader&& other) noexcept
    : package_(other.package_),
      file_(other.file_),
      inflater_(std::move(other.inflater_)),
      part_(std::move(other.part_)),
      declared_(other.declared_),
      ratio_cap_(other.ratio_cap_),
      done_(other.done_) {
  other.file_ = nullptr;
}

PartReader::~PartReader() {
  if (file_ != nullptr) {
    std::lock_guard<std::mutex> lock(*package_->zip_mutex_);
    zip_fclose(file_);
  }
}

std::size_t PartReader::pull(char* out, std::size_t capacity) {
  const std::string where = in_quotes(part_);
  if (inflater_) {
    const std::size_t got = inflater_->read(out, capacity);
    switch (inflater_->fault()) {
      case InflateFault::None:
        return got;
      case InflateFault::Crc:
        package_->fail("está dañado: la parte " + where + " no supera la comprobación CRC.");
      case InflateFault::Damaged:
        package_->fail("está dañado o incompleto: no se puede descomprimir la parte " + where +
                       " (sus datos comprimidos no son válidos o están cortados).");
      case InflateFault::Shorter:
        package_->fail("está dañado o incompleto: la parte " + where +
                       " tiene menos datos de los que declara.");
      case InflateFault::Longer:
        // Given out first, as a stream shows them: the count below refuses them.
        if (got > 0) return got;
        package_->fail("está dañado o manipulado: la parte " + where +
                       " se descomprime en más bytes de los que declara.");
    }
    return got;
  }
  zip_int64_t got = 0;
  {
    std::lock_guard<std::mutex> lock(*package_->zip_mutex_);
    got = zip_fread(file_, out, capacity);
  }
  if (got < 0) {
    const int code = zip_error_code_zip(zip_file_get_error(file_));
    if (code == ZIP_ER_CRC) {
      package_->fail("está dañado: la parte " + where + " no supera la comprobación CRC.");
    }
    package_->fail("está dañado o incompleto: no se puede descomprimir la parte " + where + " (" +
                   zip_file_strerror(file_) + ").");
  }
  return static_cast<std::size_t>(got);
}

std::size_t PartReader::read(char* out, std::size_t capacity) {
  const std::size_t got = pull(out, capacity);
  const std::string where = in_quotes(part_);
  if (got == 0) {
    if (done_ != declared_) {
      package_->fail("está dañado o incompleto: la parte " + where +
                     " tiene menos datos de los que declara.");
    }
    return 0;
  }
  const auto n = static_cast<std::uint64_t>(got);
  done_ += n;
  const std::uint64_t total = package_->total_read_->fetch_add(n) + n;
  if (done_ > declared_) {
    package_->fail("está dañado o manipulado: la parte " + where +
                   " se descomprime en más bytes de los que declara.");
  }
  if (done_ > ratio_cap_) {
    package_->fail("parece una bomba zip: la parte " + where + " se descomprime en más de " +
                   std::to_string(kMaxInflateRatio) + " veces su tamaño comprimido.");
  }
  if (total > kMaxTotalBytes) {
    package_->total_refused_->store(true);
    package_->fail("es demasiado grande: sus partes descomprimidas superan " +
                   std::to_string(kMaxTotalBytes >> 30) + " GiB.");
  }
  return static_cast<std::size_t>(n);
}

void ZipPackage::read(std::string_view part, const std::function<void(std::string_view)>& sink) {
  PartReader reader = open_part(part);
  // Most parts are small: a buffer of their size, one byte over to meet their
  // end, left unfilled.
  const std::size_t size =
      static_cast<std::size_t>(std::min<std::uint64_t>(reader.declared() + 1, kReadChunk));
  const std::unique_ptr<char[]> buffer(new char[size]);
  for (;;) {
    const std::size_t got = reader.read(buffer.get(), size);
    if (got == 0) break;
    sink(std::string_view(buffer.get(), got));
  }
}

}  // namespace brae::xlsx
