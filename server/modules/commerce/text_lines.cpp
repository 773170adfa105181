/*
 * Turns a byte stream in UTF-8, Windows-1252 or Shift_JIS into UTF-8 lines, holding roughly one
 * chunk of input at a time. The constructor reads the first chunk, strips a UTF-8 byte-order mark,
 * settles Auto from that chunk and opens an iconv converter for the two other encodings. next()
 * hands out lines from text_ and calls fill() whenever no newline is left. fill() keeps in raw_
 * the bytes that cannot be passed on yet, such as a sequence cut by a chunk's end. UTF-8 input is
 * passed through and checked line by line; converted input is not checked again.
 */
#include "modules/commerce/text_lines.hpp"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <stdexcept>

namespace korvex::commerce {

namespace {

// Read size of 65,536 bytes; a read shorter than this marks the end of the stream.
constexpr size_t kChunk = 1 << 16;

// Length of the UTF-8 sequence starting at s[i] if it is complete and valid,
// 0 when invalid, -1 when the text ends inside it.
int sequenceLength(std::string_view s, size_t i) {
    auto b = static_cast<unsigned char>(s[i]);
    // Lead byte classes: 0xxxxxxx is 1 byte, 110xxxxx is 2, 1110xxxx is 3 and 11110xxx is 4. A
    // stray continuation byte (10xxxxxx), or 0xF8 and above, gives 0. Example: 0xE2 >> 4 is 14, so
    // n is 3.
    int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // 0xC0 and 0xC1 could only start an overlong two-byte form, and leads above 0xF4 would encode
    // past U+10FFFF.
    if (n == 0 || (n == 2 && b < 0xC2) || (n == 4 && b > 0xF4)) return 0;
    for (int k = 1; k < n; ++k) {
        // Continuation bytes are checked in order, so a bad byte before the end returns 0 before
        // running out can return -1.
        if (i + k >= s.size()) return -1;
        if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return 0;
    }
    if (n == 3) {
        auto c1 = static_cast<unsigned char>(s[i + 1]);
        // E0 followed by less than A0 is overlong; ED followed by more than 9F would encode a
        // surrogate.
        if ((b == 0xE0 && c1 < 0xA0) || (b == 0xED && c1 > 0x9F)) return 0;
    }
    if (n == 4) {
        auto c1 = static_cast<unsigned char>(s[i + 1]);
        // F0 followed by less than 90 is overlong; F4 followed by more than 8F goes past U+10FFFF.
        if ((b == 0xF0 && c1 < 0x90) || (b == 0xF4 && c1 > 0x8F)) return 0;
    }
    return n;
}

// Valid UTF-8, allowing the text to end inside a sequence (a chunk's end).
bool validUtf8Prefix(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        int n = sequenceLength(s, i);
        // Only a sequence cut at the very end can give -1, so accepting it also ends the scan.
        if (n < 0) return true;
        if (n == 0) return false;
        i += size_t(n);
    }
    return true;
}

// Whether the first lines name JPY as a tab-separated field.
bool namesYen(std::string_view s) {
    // An occurrence counts only when a tab, a quote or the text's start is on its left and one of
    // those or a line end is on its right. So "USD\tJPY\n" matches, while "JPYX" and "AJPY" do
    // not.
    for (size_t pos = s.find("JPY"); pos != std::string_view::npos; pos = s.find("JPY", pos + 1)) {
        bool startOk = pos == 0 || s[pos - 1] == '\t' || s[pos - 1] == '"';
        size_t end = pos + 3;
        bool endOk =
            end == s.size() || s[end] == '\t' || s[end] == '"' || s[end] == '\r' || s[end] == '\n';
        if (startOk && endOk) return true;
    }
    return false;
}

}  // namespace

// Unlike validUtf8Prefix, a sequence cut by the end of s fails here, because next() applies this
// check to whole lines.
bool validUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        int n = sequenceLength(s, i);
        if (n <= 0) return false;
        i += size_t(n);
    }
    return true;
}

// The copy is lowercased first, so "UTF-8" and "Shift_JIS" are accepted, and an empty name means
// Auto.
std::optional<Encoding> encodingNamed(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char ch) { return char(std::tolower(ch)); });
    if (text.empty() || text == "auto") return Encoding::Auto;
    if (text == "utf-8" || text == "utf8") return Encoding::Utf8;
    if (text == "windows-1252" || text == "cp1252" || text == "latin1")
        return Encoding::Windows1252;
    if (text == "shift_jis" || text == "shift-jis" || text == "sjis" || text == "cp932")
        return Encoding::ShiftJis;
    return std::nullopt;
}

const char* encodingName(Encoding e) {
    switch (e) {
        case Encoding::Utf8:
            return "UTF-8";
        case Encoding::Windows1252:
            return "Windows-1252";
        case Encoding::ShiftJis:
            return "Shift_JIS";
        case Encoding::Auto:
            break;
    }
    // Auto falls through to "auto" here, as would any value outside the enum.
    return "auto";
}

TextLines::TextLines(std::istream& in, Encoding encoding) : in_(in), encoding_(encoding) {
    raw_.resize(kChunk);
    // The first chunk is read here rather than in fill(), because Auto has to be settled before
    // any text is produced.
    in_.read(raw_.data(), std::streamsize(kChunk));
    raw_.resize(size_t(in_.gcount()));
    // This counts stream bytes, so a byte-order mark removed below is included.
    bytesRead_ = int64_t(raw_.size());
    if (raw_.size() < kChunk) eof_ = true;
    bool bom = raw_.size() >= 3 && raw_.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (bom) raw_.erase(0, 3);
    if (encoding_ == Encoding::Auto) {
        bool ascii = std::all_of(raw_.begin(), raw_.end(),
                                 [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
        // A yen file whose first chunk happens to be plain ASCII is still
        // Shift_JIS further on (ASCII reads the same in it).
        if (bom || (validUtf8Prefix(raw_) && !(ascii && namesYen(raw_))))
            encoding_ = Encoding::Utf8;
        else
            encoding_ = namesYen(raw_) ? Encoding::ShiftJis : Encoding::Windows1252;
    }
    // From here on encoding_ is never Auto. For example, an all-ASCII chunk with a tab-bounded JPY
    // field becomes Shift_JIS even though it is valid UTF-8. A chunk that fails as UTF-8 and names
    // no JPY field becomes Windows-1252.
    if (encoding_ != Encoding::Utf8) {
        // Shift_JIS is opened as CP932 and Windows-1252 as CP1252, and both are converted to
        // UTF-8.
        iconv_t cd = iconv_open("UTF-8", encoding_ == Encoding::ShiftJis ? "CP932" : "CP1252");
        // iconv_open answers (iconv_t)-1 on failure
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        if (cd == iconv_t(-1)) throw std::runtime_error("the system cannot convert this encoding");
        // A non-null iconv_ is how fill() and next() tell converted input from UTF-8 pass-through.
        iconv_ = cd;
    }
}

TextLines::~TextLines() {
    // Only the legacy encodings open a descriptor, so UTF-8 readers have nothing to close.
    if (iconv_) iconv_close(iconv_t(iconv_));
}

bool TextLines::fill() {
    if (raw_.empty() && eof_) return false;
    // A read happens when raw_ is empty, or when more input exists and raw_ holds less than a
    // chunk. After the constructor, a full first chunk is converted without a read. A first chunk
    // shortened by a removed mark gets one more chunk appended. Later calls read onto the
    // carried-over tail of a cut sequence.
    if (raw_.empty() || (!eof_ && raw_.size() < kChunk)) {
        size_t had = raw_.size();
        raw_.resize(had + kChunk);
        in_.read(raw_.data() + had, std::streamsize(kChunk));
        raw_.resize(had + size_t(in_.gcount()));
        bytesRead_ += in_.gcount();
        if (in_.gcount() < std::streamsize(kChunk)) eof_ = true;
        if (raw_.empty()) return false;
    }
    // Drop what was returned already before appending.
    text_.erase(0, pos_);
    pos_ = 0;
    if (!iconv_) {
        // UTF-8: pass through whole sequences; a sequence cut by the chunk
        // waits for the next one. Validity is checked per line.
        size_t cut = raw_.size();
        if (!eof_) {
            size_t back = 0;
            while (back < 3 && back < cut &&
                   (static_cast<unsigned char>(raw_[cut - 1 - back]) >> 6) == 2)
                ++back;
            // Walks back over up to three continuation bytes and, if a lead byte precedes them,
            // holds back that whole sequence even when it is complete. Example: a chunk ending in
            // E2 82 gives back 1 and finds E2, so cut drops by 2 and both bytes wait in raw_. A
            // chunk ending in ASCII holds nothing back.
            if (back < cut && static_cast<unsigned char>(raw_[cut - 1 - back]) >= 0xC0)
                cut -= back + 1;
        }
        // At the end of the stream nothing is held back, so a truncated last sequence reaches
        // next() and fails its per-line check there.
        text_.append(raw_, 0, cut);
        raw_.erase(0, cut);
        return true;
    }
    // The output buffer allows three bytes per input byte, plus some slack.
    std::string out(raw_.size() * 3 + 16, '\0');
    char* inp = raw_.data();
    size_t inLeft = raw_.size();
    char* outp = out.data();
    size_t outLeft = out.size();
    size_t r = iconv(iconv_t(iconv_), &inp, &inLeft, &outp, &outLeft);
    // errno is saved at once, because the string operations below may change it.
    int err = errno;
    out.resize(out.size() - outLeft);
    text_ += out;
    // Converted bytes leave raw_. Whatever iconv stopped at, an incomplete character or an invalid
    // byte, stays at the front.
    raw_.erase(0, raw_.size() - inLeft);
    if (r == size_t(-1) && err == EILSEQ) {
        // Count the lines up to the bad byte for the message.
        int64_t line = lineNo_ + 1 + std::count(text_.begin(), text_.end(), '\n');
        throw std::runtime_error("line " + std::to_string(line) + " is not valid " +
                                 encodingName(encoding_));
    }
    // EINVAL means the input ended inside a multibyte character. Before the end of the stream
    // those bytes wait for the next chunk; at the end they can never be completed.
    if (r == size_t(-1) && err == EINVAL && eof_) {
        throw std::runtime_error("the file ends inside a " + std::string(encodingName(encoding_)) +
                                 " character");
    }
    return true;
}

bool TextLines::next(std::string& line) {
    for (;;) {
        size_t nl = text_.find('\n', pos_);
        if (nl != std::string::npos) {
            line.assign(text_, pos_, nl - pos_);
            pos_ = nl + 1;
            break;
        }
        // When fill() fails there is no more input, and any remaining text without a final newline
        // becomes the last line.
        if (!fill()) {
            // A file ending in a newline leaves pos_ at the end, so no empty line follows it.
            if (pos_ >= text_.size()) return false;
            line.assign(text_, pos_, std::string::npos);
            pos_ = text_.size();
            break;
        }
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++lineNo_;
    // Only pass-through UTF-8 is checked, since iconv itself produced the converted text. lineNo_
    // was already advanced, so the message names this line.
    if (!iconv_ && !validUtf8(line))
        throw std::runtime_error("line " + std::to_string(lineNo_) + " is not valid UTF-8");
    return true;
}

}  // namespace korvex::commerce
