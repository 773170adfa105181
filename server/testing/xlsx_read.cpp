/*
 * Turns workbook bytes into rows of cell text by having LibreOffice convert them to CSV and then
 * parsing that CSV. readWorkbook writes the bytes into a fresh temporary directory and runs
 * soffice there with its own profile. It then hands the resulting book.csv to parseCsv. The
 * directory is removed on every exit, including throws. parseCsv reads the text in a single pass,
 * tracking whether it is inside quotes.
 */
#include "testing/xlsx_read.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace korvex::testing {

Sheet parseCsv(const std::string& text) {
    Sheet rows;
    std::vector<std::string> row;
    std::string field;
    // quoted means inside a quoted field; any records that the current row has content or a
    // separator, so a last row without a newline is kept while a trailing newline adds no empty
    // row.
    bool quoted = false, any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (quoted) {
            if (ch == '"') {
                // Inside quotes a doubled quote gives one literal quote, so "a""b" becomes a"b; a
                // single quote only ends quoting and the field continues.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
            continue;
        }
        if (ch == '"') {
            quoted = any = true;
        } else if (ch == ',') {
            row.push_back(std::move(field));
            field.clear();
            any = true;
        } else if (ch == '\n' || ch == '\r') {
            // CRLF counts as one row end and a lone CR or LF also ends a row, so a blank line
            // yields a row with one empty field.
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            row.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
            any = false;
        } else {
            field += ch;
            any = true;
        }
    }
    if (any || !field.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

Sheet readWorkbook(const std::string& xlsxBytes) {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "korvex-xlsx-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    fs::path dir(tmpl);
    // The destructor removes the directory whether the function returns or throws.
    struct Cleanup {
        fs::path d;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(d, ec);
        }
    } cleanup{dir};
    {
        // Scoped so the file is flushed and closed before soffice reads it.
        std::ofstream out(dir / "book.xlsx", std::ios::binary);
        out << xlsxBytes;
    }
    // A profile of its own: parallel tests must not share LibreOffice's lock.
    std::string cmd = "cd '" + dir.string() + "' && soffice -env:UserInstallation=file://" +
                      dir.string() +
                      "/profile --headless --norestore --convert-to "
                      "'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir . book.xlsx "
                      ">convert.log 2>&1";
    int rc = std::system(cmd.c_str());
    // Success needs both a zero exit code and book.csv; otherwise the captured convert.log goes
    // into the exception.
    if (rc != 0 || !fs::exists(dir / "book.csv")) {
        std::ifstream log(dir / "convert.log");
        std::stringstream ss;
        ss << log.rdbuf();
        throw std::runtime_error(
            "LibreOffice could not read the workbook (is libreoffice-calc "
            "installed?): " +
            ss.str());
    }
    std::ifstream in(dir / "book.csv", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return parseCsv(ss.str());
}

}  // namespace korvex::testing
