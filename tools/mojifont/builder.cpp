#include "tools/mojifont/builder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "font/codes.h"
#include "font/jis_unicode.h"
#include "font/stroke_font.h"
#include "platform/platform.h"
#include "tools/mojifont/vertical.h"
#include "util/text.h"

namespace mojifont {

namespace {

std::string Reason(int error) { return std::strerror(error != 0 ? error : EIO); }

// The two files written beside their targets, each under a temporary name
// (platform::ReplacingFile): created at once, so that an unwritable place
// fails before any work is done; both written and forced to the disk before
// either is renamed, so that the renames follow each other at once; removed
// again unless both were renamed. Temporary files that an earlier run could
// not remove go first.
class TemporaryPair {
public:
    explicit TemporaryPair(const std::string& baseName) : targets_{baseName + ".qs1", baseName + ".qs2"} {
        for (int i = 0; i < 2; ++i) platform::RemoveOrphanTemporaries(targets_[i]);
        for (int i = 0; i < 2; ++i) {
            errno = 0;
            if (!files_[i].Begin(targets_[i])) {
                const int error = files_[i].TargetIsDirectory() ? EISDIR : errno;
                throw Failure("cannot write " + targets_[i] + ": " + Reason(error));
            }
        }
    }
    TemporaryPair(const TemporaryPair&) = delete;
    TemporaryPair& operator=(const TemporaryPair&) = delete;

    // Writes both files and renames them over their targets.
    void Commit(const font::StrokeFontWriter& writer) {
        for (int i = 0; i < 2; ++i) {
            const std::vector<unsigned char> bytes = writer.FileImage(i == 1);
            errno = 0;
            if (!files_[i].file().WriteAll(bytes.data(), bytes.size()) || !files_[i].Finish()) {
                const int error = errno;
                throw Failure("cannot write " + targets_[i] + ": " + Reason(error));
            }
        }
        // The old first file keeps a second name until both renames are
        // done, so that a second rename that fails can put it back: the pair
        // on disk is then the old one (or none, where there was none).
        const std::string first = platform::FollowLinks(targets_[0]);
        std::string backup;
        if (platform::KindOf(first) == platform::Kind::Regular) {
            backup = first + "." + platform::UnpredictableTag() + ".tmp";
            if (!platform::LinkFile(first, backup)) backup.clear();
        }
        const int backupSlot = backup.empty() ? -1 : platform::AddInterruptCleanup(backup);
        // A rename that was done, but after which the folder could not be
        // forced to the disk, is followed by the other one all the same: the
        // folder then holds the whole new pair, if perhaps not yet on the disk.
        int unsynced = 0;
        for (int i = 0; i < 2; ++i) {
            errno = 0;
            if (files_[i].Rename()) continue;
            const int error = errno;
            if (platform::KindOf(files_[i].writtenName()) == platform::Kind::Missing) {
                if (unsynced == 0) unsynced = error != 0 ? error : EIO;
                continue;
            }
            if (i == 0) {
                DropBackup(backup, backupSlot);
                throw Failure("cannot write " + targets_[0] + ": " + Reason(error));
            }
            const bool restored = backup.empty() ? platform::RemoveFile(first) : platform::ReplaceFile(backup, first);
            if (restored) {
                platform::RemoveInterruptCleanup(backupSlot);
                throw Failure("cannot write " + targets_[1] + ": " + Reason(error) + "; " + targets_[0] +
                              (backup.empty() ? " is not written either" : " is the old one again"));
            }
            DropBackup(backup, backupSlot);
            throw Failure(targets_[0] + " is written, but " + targets_[1] + " could not be replaced: " + Reason(error));
        }
        DropBackup(backup, backupSlot);
        if (unsynced != 0) {
            throw Failure(targets_[0] + " and " + targets_[1] + " are written, but their folder could not be forced " +
                          "to the disk: " + Reason(unsynced));
        }
    }

private:
    static void DropBackup(const std::string& backup, int slot) {
        if (backup.empty()) return;
        platform::RemoveFile(backup);
        platform::RemoveInterruptCleanup(slot);
    }

    std::string targets_[2];
    platform::ReplacingFile files_[2];
};

// Through the platform layer, whose names mean the same whatever the
// system's code page.
std::uintmax_t SizeOf(const std::string& path) {
    std::uint64_t size = 0;
    return platform::SizeOfFile(path, size) ? size : 0;
}

// Fills the cells of the writer from the font one by one, keeping the
// report and telling the progress by rows.
class CellFiller {
public:
    CellFiller(const FontSource& source, const BuildOptions& options, font::StrokeFontWriter& writer,
               BuildReport& report)
        : source_(source), options_(options), writer_(writer), report_(report) {
        for (int row = 1; row <= 94; ++row) rowsChosen_ += options.rows[static_cast<std::size_t>(row)];
    }

    // The cell of code: cp is the code point its glyph is found under in the
    // font, 0 when the font has the character in no spelling; extension is
    // its code page 932 character, 0 for a JIS X 0208 one.
    void Fill(font::GlyphCode code, std::uint16_t jis, char32_t cp, char32_t extension) {
        Progress(code >> 8);
        const CharacterName name{jis, extension != 0 ? extension : font::UnicodeOfJis(jis)};
        bool centred = false;
        if (cp == 0) {
            // A full-width form the font lacks takes its narrow glyph.
            const char32_t alternate = extension != 0 ? char32_t{0} : font::AlternateUnicodeOfJis(jis);
            const char32_t spellings[2] = {name.codePoint, alternate};
            for (char32_t spelling : spellings) {
                const char32_t narrow = NarrowCounterpart(spelling);
                if (narrow != 0 && source_.Has(narrow)) {
                    cp = narrow;
                    centred = true;
                    break;
                }
            }
        }
        if (cp == 0) {
            ++report_.lacking;
            report_.missing.push_back(name);
            return;
        }
        try {
            writer_.SetGlyph(code, source_.Outline(cp, options_.tolerance, centred));
        } catch (const Failure& e) {
            report_.skipped.push_back({name, e.what()});
            return;
        }
        ++report_.written;
        report_.narrow += centred;
    }

    // Fails when the font gave glyphs to look up and none of them could be
    // loaded: then the font itself is broken, not a glyph or two.
    void CheckSomeRead() const {
        if (report_.written > 0 || report_.skipped.empty()) return;
        throw Failure(options_.fontPath + " is damaged or truncated: no glyph of it could be read (" +
                      report_.skipped.front().reason + ")");
    }

private:
    void Progress(int row) {
        if (row == row_) return;
        row_ = row;
        if (!options_.progress) return;
        int before = 0;
        for (int r = 1; r < row && r <= 94; ++r) before += options_.rows[static_cast<std::size_t>(r)];
        options_.progress(before, rowsChosen_);
    }

    const FontSource& source_;
    const BuildOptions& options_;
    font::StrokeFontWriter& writer_;
    BuildReport& report_;
    int rowsChosen_ = 0;
    int row_ = 0;
};

}  // namespace

char32_t CodePointInFont(std::uint16_t jis, const std::function<bool(char32_t)>& fontHas) {
    const char32_t standard = font::UnicodeOfJis(jis);
    if (standard != 0 && fontHas(standard)) return standard;
    const char32_t alternate = font::AlternateUnicodeOfJis(jis);
    if (alternate != 0 && fontHas(alternate)) return alternate;
    return 0;
}

char32_t NarrowCounterpart(char32_t fullWidth) {
    if (fullWidth >= 0xFF01 && fullWidth <= 0xFF5E) return fullWidth - 0xFF01 + 0x21;
    if (fullWidth == 0xFFE3) return 0x00AF;
    if (fullWidth == 0xFFE5) return 0x00A5;
    return 0;
}

std::string DescribeCharacter(const CharacterName& character) {
    const int row = (character.jis >> 8) - 0x20;
    const int cell = (character.jis & 0xFF) - 0x20;
    // The Shift-JIS arithmetic, which code page 932 carries on past row 94.
    const int lead = (row + 1) / 2 + (row <= 62 ? 0x80 : 0xC0);
    const int trail = row % 2 == 1 ? cell + 0x3F + (cell >= 64) : cell + 0x9E;
    char text[64];
    std::snprintf(text, sizeof text, "JIS %04X Shift-JIS %02X%02X U+%04X ", static_cast<unsigned>(character.jis),
                  static_cast<unsigned>(lead), static_cast<unsigned>(trail),
                  static_cast<unsigned>(character.codePoint));
    std::string description = text;
    util::AppendUtf8(character.codePoint, description);
    return description;
}

BuildReport BuildFont(const BuildOptions& options) {
    // The pair must not replace the font it is built from.
    if (platform::KindOf(platform::FollowLinks(options.fontPath)) == platform::Kind::Regular) {
        for (const char* extension : {".qs1", ".qs2"}) {
            const std::string target = options.baseName + extension;
            if (platform::SameFile(options.fontPath, target)) {
                throw Failure(target + " is the source font " + options.fontPath + ": choose another BASENAME");
            }
        }
    }
    const FontSource source(options.fontPath, options.faceIndex, options.variations);
    TemporaryPair temporary(options.baseName);

    BuildReport report;
    report.faceName = source.FaceName();
    const auto fontHas = [&source](char32_t cp) { return source.Has(cp); };
    font::StrokeFontWriter writer;
    CellFiller cells(source, options, writer, report);
    for (int row = 1; row <= 94; ++row) {
        if (!options.rows[static_cast<std::size_t>(row)]) continue;
        for (int cell = 1; cell <= 94; ++cell) {
            const auto jis = static_cast<std::uint16_t>((row + 0x20) << 8 | (cell + 0x20));
            const auto code = static_cast<font::GlyphCode>(row << 8 | cell);
            // Rows 13 and 89 to 92: code page 932's characters there.
            const char32_t extension = font::UnicodeOfExtensionJis(jis);
            if ((font::UnicodeOfJis(jis) == 0 && extension == 0) || !font::PlaceOfGlyph(code)) continue;
            const char32_t cp = extension == 0 ? CodePointInFont(jis, fontHas) : fontHas(extension) ? extension : 0;
            cells.Fill(code, jis, cp, extension);
        }
    }
    cells.CheckSomeRead();
    if (options.verticalForms) report.vertical = AddVerticalForms(source, options, writer);

    temporary.Commit(writer);
    report.firstFile = options.baseName + ".qs1";
    report.secondFile = options.baseName + ".qs2";
    report.firstSize = SizeOf(report.firstFile);
    report.secondSize = SizeOf(report.secondFile);
    return report;
}

void InstallInterruptCleanup() { platform::InstallInterruptHandler(); }

}  // namespace mojifont
