#include "font/vertical.h"

#include <algorithm>
#include <iterator>

namespace font {

namespace {

constexpr VerticalForm kForms[] = {
#include "font/vertical_table.inc"
};

}  // namespace

const VerticalForm* VerticalForms(std::size_t& count) {
    count = std::size(kForms);
    return kForms;
}

GlyphCode VerticalCellOf(GlyphCode code) {
    const VerticalForm* end = std::end(kForms);
    const VerticalForm* form =
        std::lower_bound(std::begin(kForms), end, code, [](const VerticalForm& f, GlyphCode c) { return f.code < c; });
    return form != end && form->code == code ? form->cell : 0;
}

}  // namespace font
