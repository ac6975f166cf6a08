#include "tools/mojifont/builder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "font/codes.h"
#include "font/jis_unicode.h"
#include "font/stroke_font.h"
#include "platform/platform.h"

namespace mojifont {

namespace {

std::string Reason(int error) { return std::strerror(error != 0 ? error : EIO); }

// The two temporary files beside the targets: created at once, so that an
// unwritable place fails before any work is done, and removed again unless
// Commit moved them into place.
class TemporaryPair {
public:
    explicit TemporaryPair(const std::string& baseName)
        : base_(baseName + ".tmp" + std::to_string(platform::ProcessId())) {
        const std::string targets[2] = {baseName + ".qs1", baseName + ".qs2"};
        for (int i = 0; i < 2; ++i) {
            std::error_code ec;
            if (std::filesystem::is_directory(targets[i], ec)) {
                throw Failure("cannot write " + targets[i] + ": " + Reason(EISDIR));
            }
        }
        // An interrupt from here on removes both (the platform layer's
        // handler, which InstallInterruptCleanup sets).
        platform::SetInterruptCleanup(Name(0), Name(1));
        for (int i = 0; i < 2; ++i) {
            errno = 0;
            std::FILE* f = std::fopen(Name(i).c_str(), "wb");
            if (f == nullptr) {
                const int error = errno;
                Remove();
                throw Failure("cannot write " + targets[i] + ": " + Reason(error));
            }
            std::fclose(f);
        }
    }
    ~TemporaryPair() {
        if (!committed_) Remove();
    }
    TemporaryPair(const TemporaryPair&) = delete;
    TemporaryPair& operator=(const TemporaryPair&) = delete;

    // The base name to hand to the writer.
    const std::string& Base() const { return base_; }
    std::string Name(int i) const { return base_ + (i == 0 ? ".qs1" : ".qs2"); }

    // Renames both files over their targets.
    void Commit(const std::string& baseName) {
        const std::string targets[2] = {baseName + ".qs1", baseName + ".qs2"};
        for (int i = 0; i < 2; ++i) {
            if (!platform::ReplaceFile(Name(i), targets[i])) {
                const int error = errno;
                if (i == 0) throw Failure("cannot write " + targets[0] + ": " + Reason(error));
                throw Failure(targets[0] + " is written, but " + targets[1] +
                              " could not be replaced: " + Reason(error));
            }
        }
        committed_ = true;
        platform::ClearInterruptCleanup();
    }

private:
    void Remove() {
        platform::ClearInterruptCleanup();
        platform::RemoveFile(Name(0));
        platform::RemoveFile(Name(1));
    }

    std::string base_;
    bool committed_ = false;
};

std::uintmax_t SizeOf(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

}  // namespace

char32_t CodePointInFont(std::uint16_t jis, const std::function<bool(char32_t)>& fontHas) {
    const char32_t standard = font::UnicodeOfJis(jis);
    if (standard != 0 && fontHas(standard)) return standard;
    const char32_t alternate = font::AlternateUnicodeOfJis(jis);
    if (alternate != 0 && fontHas(alternate)) return alternate;
    return 0;
}

BuildReport BuildFont(const BuildOptions& options) {
    const FontSource source(options.fontPath, options.faceIndex);
    TemporaryPair temporary(options.baseName);

    BuildReport report;
    report.faceName = source.FaceName();
    const auto fontHas = [&source](char32_t cp) { return source.Has(cp); };
    font::StrokeFontWriter writer;
    for (int row = 1; row <= 94; ++row) {
        if (!options.rows[static_cast<std::size_t>(row)]) continue;
        for (int cell = 1; cell <= 94; ++cell) {
            const auto jis = static_cast<std::uint16_t>((row + 0x20) << 8 | (cell + 0x20));
            const auto code = static_cast<font::GlyphCode>(row << 8 | cell);
            if (font::UnicodeOfJis(jis) == 0 || !font::PlaceOfGlyph(code)) continue;
            const char32_t cp = CodePointInFont(jis, fontHas);
            if (cp == 0) {
                ++report.lacking;
                continue;
            }
            writer.SetGlyph(code, source.Outline(cp, options.tolerance));
            ++report.written;
        }
    }

    errno = 0;
    if (!writer.Write(temporary.Base())) {
        const int error = errno;
        throw Failure("cannot write " + options.baseName + ".qs1 and .qs2: " + Reason(error));
    }
    temporary.Commit(options.baseName);
    report.firstFile = options.baseName + ".qs1";
    report.secondFile = options.baseName + ".qs2";
    report.firstSize = SizeOf(report.firstFile);
    report.secondSize = SizeOf(report.secondFile);
    return report;
}

void InstallInterruptCleanup() { platform::InstallInterruptHandler(); }

}  // namespace mojifont
