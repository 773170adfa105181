// Reading a text file line by line as UTF-8, whatever its encoding: UTF-8
// with or without a byte-order mark, Windows-1252 or Shift_JIS (read as
// Windows-31J, its superset). Streams: holds one chunk, never the file.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>

namespace korvex::commerce {

enum class Encoding { Auto, Utf8, Windows1252, ShiftJis };

// "utf-8", "windows-1252" (also "cp1252"), "shift_jis" (also "sjis",
// "cp932"), "" or "auto"; nullopt for anything else.
std::optional<Encoding> encodingNamed(std::string text);
const char* encodingName(Encoding e);

class TextLines {
  public:
    // Auto decides from the first chunk: a UTF-8 mark or valid UTF-8 is
    // UTF-8; otherwise a file whose first lines name the currency JPY is
    // Shift_JIS and any other Windows-1252 (the two differ in what their bytes
    // mean, not in which bytes may occur, so the content decides).
    TextLines(std::istream& in, Encoding encoding);
    ~TextLines();
    TextLines(const TextLines&) = delete;
    TextLines& operator=(const TextLines&) = delete;

    // The next line without its line end (\n or \r\n); false at the end.
    // Throws std::runtime_error naming the line when its bytes are not valid
    // in the encoding.
    bool next(std::string& line);
    Encoding encoding() const { return encoding_; }
    int64_t lineNo() const { return lineNo_; }  // of the line last returned (1-based)
    int64_t bytesRead() const { return bytesRead_; }

  private:
    bool fill();  // appends converted text to text_; false at the end
    std::istream& in_;
    Encoding encoding_;
    void* iconv_ = nullptr;
    std::string raw_;   // bytes read and not yet converted
    std::string text_;  // UTF-8 not yet returned
    size_t pos_ = 0;
    bool eof_ = false;
    int64_t lineNo_ = 0;
    int64_t bytesRead_ = 0;
};

// True when the bytes are valid UTF-8.
bool validUtf8(std::string_view s);

}  // namespace korvex::commerce
