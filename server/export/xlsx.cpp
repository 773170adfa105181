/*
 * Builds .xlsx exports on a temporary file. The Workbook constructor creates the file, sets up one
 * sheet, the per-column cell formats and the header row. addRow then writes data rows in order,
 * and finish closes the workbook and reads the file back as bytes. Impl owns the libxlsxwriter
 * handles and the file path, and its destructor closes an unfinished workbook and deletes the
 * file, whether or not finish ran. fileResponse wraps finished bytes in a download reply and
 * builds the file name header with the helpers above it.
 */
#include "export/xlsx.hpp"

#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace korvex::xlsx {

namespace {

// The directory for both the export file and libxlsxwriter's own scratch files; an unset or empty
// TMPDIR falls back to /tmp.
std::string tempDir() {
    const char* t = std::getenv("TMPDIR");
    return t && *t ? t : "/tmp";
}

// An explicit width wins. Otherwise the width is the title's display width plus two, but never
// under a per-type floor. Example: the Money title "金额" has two 3-byte characters, so w = 4 and 4
// + 2 = 6, below the floor of 14, giving 14. A 16-letter ASCII Text title gives 18, above its
// floor of 12.
double defaultWidth(const Column& c) {
    if (c.width > 0) return c.width;
    // CJK characters take two columns; count UTF-8 lead bytes of 3+ byte runs.
    double w = 0;
    for (size_t i = 0; i < c.title.size();) {
        unsigned char ch = static_cast<unsigned char>(c.title[i]);
        // The length of the UTF-8 sequence is read from its first byte, so i steps to the next
        // character's first byte.
        size_t n = ch < 0x80 ? 1 : ch < 0xE0 ? 2 : ch < 0xF0 ? 3 : 4;
        w += n >= 3 ? 2 : 1;
        i += n;
    }
    // Integer, Decimal and Percent columns keep the floor of 10.
    double min = 10;
    switch (c.type) {
        case ColumnType::Money:
            min = 14;
            break;
        case ColumnType::Date:
            min = 12;
            break;
        case ColumnType::DateTime:
            min = 20;
            break;
        case ColumnType::Text:
            min = 12;
            break;
        default:
            break;
    }
    return std::max(min, w + 2);
}

lxw_datetime toLxw(const BusinessDate& d) {
    return lxw_datetime{d.year(), d.month(), d.day(), 0, 0, 0.0};
}

// The division drops sub-second milliseconds, and the fields come from the server's local time
// zone via localtime_r, so the same millis can show a different clock time on servers in different
// zones.
lxw_datetime toLxw(DateTimeMillis t) {
    std::time_t secs = static_cast<std::time_t>(t.millis / 1000);
    std::tm tm{};
    localtime_r(&secs, &tm);
    // std::tm counts years from 1900 and months from 0, while lxw_datetime wants the calendar year
    // and months 1 to 12.
    return lxw_datetime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                        tm.tm_hour,        tm.tm_min,     static_cast<double>(tm.tm_sec)};
}

// Keeps the name usable inside a quoted header value. Control bytes, DEL, quote, backslash, slash
// and semicolon each become one underscore, so CR and LF cannot split the header, and an empty
// name becomes export.xlsx.
std::string cleanFilename(const std::string& name) {
    std::string out;
    for (unsigned char ch : name) {
        if (ch < 0x20 || ch == '"' || ch == '\\' || ch == '/' || ch == ';' || ch == 0x7f)
            out += '_';
        else
            out += static_cast<char>(ch);
    }
    if (out.empty()) out = "export.xlsx";
    return out;
}

// The plain filename= form: every byte outside printable ASCII turns into its own underscore, so
// one three-byte CJK character yields three underscores.
std::string asciiFallback(const std::string& name) {
    std::string out;
    for (unsigned char ch : name) out += (ch >= 0x20 && ch < 0x7f) ? static_cast<char>(ch) : '_';
    return out;
}

// The filename*= form: each byte outside letters, digits and - . _ ~ becomes %XX in upper-case
// hex, so a UTF-8 name travels as its exact byte sequence.
std::string percentEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char ch : s) {
        if (std::isalnum(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            out += static_cast<char>(ch);
        } else {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    return out;
}

}  // namespace

// plain and bold each hold one format per column, in column order, so addRow can index them by
// column position.
struct Workbook::Impl {
    std::string path;
    lxw_workbook* wb = nullptr;
    lxw_worksheet* ws = nullptr;
    lxw_format* header = nullptr;
    std::vector<lxw_format*> plain;  // per column type
    std::vector<lxw_format*> bold;
    bool closed = false;

    // Runs on a normal destroy and also when the constructor throws after impl_ exists, so the
    // temporary file is removed in every case, including after finish has read it.
    ~Impl() {
        if (wb && !closed) workbook_close(wb);
        if (!path.empty()) std::remove(path.c_str());
    }
};

Workbook::Workbook(std::vector<Column> columns, const std::string& sheetName)
    : impl_(std::make_unique<Impl>()), columns_(std::move(columns)) {
    // mkstemp creates a uniquely named empty file by replacing the Xs. Only the name is kept: the
    // descriptor is closed and libxlsxwriter then writes to the path itself.
    std::string tmpl = tempDir() + "/korvex-export-XXXXXX";
    int fd = mkstemp(tmpl.data());
    if (fd < 0) throw std::runtime_error("cannot create a temporary export file");
    ::close(fd);
    impl_->path = tmpl;
    lxw_workbook_options options{};
    // In constant-memory mode libxlsxwriter streams rows to disk, which requires rows to be
    // written in increasing order; addRow numbers the rows itself to keep that order.
    options.constant_memory = LXW_TRUE;
    std::string tmp = tempDir();
    options.tmpdir = tmp.data();
    impl_->wb = workbook_new_opt(impl_->path.c_str(), &options);
    if (!impl_->wb) throw std::runtime_error("cannot open the export workbook");
    impl_->ws = workbook_add_worksheet(impl_->wb, sheetName.c_str());
    if (!impl_->ws) throw std::runtime_error("cannot add the export sheet");

    impl_->header = workbook_add_format(impl_->wb);
    format_set_bold(impl_->header);
    format_set_bg_color(impl_->header, 0xF2F2F2);
    format_set_border(impl_->header, LXW_BORDER_THIN);

    // Pass 0 fills plain and pass 1 fills bold, each with one format per column that carries that
    // column's number format.
    for (int b = 0; b < 2; ++b) {
        auto& list = b ? impl_->bold : impl_->plain;
        for (const auto& c : columns_) {
            lxw_format* f = workbook_add_format(impl_->wb);
            if (b) format_set_bold(f);
            switch (c.type) {
                case ColumnType::Money:
                    format_set_num_format(f, "#,##0.00");
                    break;
                case ColumnType::Decimal:
                    // Shows at least two and up to six decimals.
                    format_set_num_format(f, "0.00####");
                    break;
                case ColumnType::Integer:
                    format_set_num_format(f, "0");
                    break;
                case ColumnType::Percent:
                    format_set_num_format(f, "0.00%");
                    break;
                case ColumnType::Date:
                    format_set_num_format(f, "yyyy-mm-dd");
                    break;
                case ColumnType::DateTime:
                    format_set_num_format(f, "yyyy-mm-dd hh:mm:ss");
                    break;
                case ColumnType::Text:
                    break;
            }
            list.push_back(f);
        }
    }
    for (size_t i = 0; i < columns_.size(); ++i) {
        auto col = static_cast<lxw_col_t>(i);
        worksheet_set_column(impl_->ws, col, col, defaultWidth(columns_[i]), nullptr);
        // Row 0 is the header, so data rows start at 1.
        worksheet_write_string(impl_->ws, 0, col, columns_[i].title.c_str(), impl_->header);
    }
    // Freezing one row keeps the header in view while scrolling.
    if (!columns_.empty()) worksheet_freeze_panes(impl_->ws, 1, 0);
}

Workbook::~Workbook() = default;

void Workbook::addRow(const std::vector<Cell>& cells, bool bold) {
    // The pre-increment numbers the first data row 1, just below the header, so rows() counts data
    // rows only.
    auto row = static_cast<lxw_row_t>(++rows_);
    if (rows_ >= LXW_ROW_MAX) throw std::runtime_error("too many rows for one sheet");
    const auto& formats = bold ? impl_->bold : impl_->plain;
    // Extra cells are skipped and missing ones leave the cell unwritten. Empty strings and
    // monostate also write nothing, which leaves blank cells.
    for (size_t i = 0; i < columns_.size() && i < cells.size(); ++i) {
        auto col = static_cast<lxw_col_t>(i);
        lxw_format* f = formats[i];
        const Cell& cell = cells[i];
        lxw_error err = LXW_NO_ERROR;
        if (auto s = std::get_if<std::string>(&cell)) {
            if (!s->empty()) err = worksheet_write_string(impl_->ws, row, col, s->c_str(), f);
        } else if (auto m = std::get_if<Money>(&cell)) {
            // Money and Rate become doubles only here, where the sheet needs a number.
            err = worksheet_write_number(impl_->ws, row, col, m->toDouble(), f);
        } else if (auto r = std::get_if<Rate>(&cell)) {
            err = worksheet_write_number(impl_->ws, row, col, r->toDouble(), f);
        } else if (auto n = std::get_if<int64_t>(&cell)) {
            err = worksheet_write_number(impl_->ws, row, col, static_cast<double>(*n), f);
        } else if (auto d = std::get_if<double>(&cell)) {
            err = worksheet_write_number(impl_->ws, row, col, *d, f);
        } else if (auto bd = std::get_if<BusinessDate>(&cell)) {
            lxw_datetime dt = toLxw(*bd);
            err = worksheet_write_datetime(impl_->ws, row, col, &dt, f);
        } else if (auto t = std::get_if<DateTimeMillis>(&cell)) {
            lxw_datetime dt = toLxw(*t);
            err = worksheet_write_datetime(impl_->ws, row, col, &dt, f);
        }
        if (err != LXW_NO_ERROR)
            throw std::runtime_error(std::string("export cell: ") + lxw_strerror(err));
    }
}

std::string Workbook::finish() {
    if (impl_->closed) throw std::logic_error("workbook already finished");
    // The workbook is marked closed and wb is cleared before the close result is checked, so the
    // destructor never closes the handle a second time, even when closing fails.
    impl_->closed = true;
    lxw_error err = workbook_close(impl_->wb);
    impl_->wb = nullptr;
    if (err != LXW_NO_ERROR)
        throw std::runtime_error(std::string("export workbook: ") + lxw_strerror(err));
    // The file is complete only after workbook_close. It is read whole into memory, and the Impl
    // destructor deletes it later.
    std::ifstream in(impl_->path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

http::Response fileResponse(std::string bytes, const std::string& filename) {
    http::Response r;
    r.status = 200;
    r.contentType = kContentType;
    r.body = std::move(bytes);
    // Both header forms come from the cleaned name: filename*= carries the exact UTF-8 bytes, and
    // filename= carries an ASCII-only form of them.
    std::string name = cleanFilename(filename);
    r.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + asciiFallback(name) +
                                                      "\"; filename*=UTF-8''" +
                                                      percentEncode(name));
    // no-store keeps the export out of HTTP caches.
    r.headers.emplace_back("Cache-Control", "no-store");
    return r;
}

}  // namespace korvex::xlsx
